#include "posix/uuid.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace tvl {
namespace {

TEST(Uuid, IsVersionFourInUpperCaseHexadecimal) {
    std::array<std::uint8_t, 16> bytes{};
    bytes.fill(0xFF);
    EXPECT_EQ(formatUuidV4(bytes), "FFFFFFFF-FFFF-4FFF-BFFF-FFFFFFFFFFFF");
    bytes.fill(0x00);
    EXPECT_EQ(formatUuidV4(bytes), "00000000-0000-4000-8000-000000000000");

    const std::regex form{"[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"};
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const auto text = randomUuidString();
        EXPECT_TRUE(std::regex_match(text, form)) << text;
        seen.insert(text);
    }
    EXPECT_EQ(seen.size(), 100U) << "every one is fresh";
}

}  // namespace
}  // namespace tvl
