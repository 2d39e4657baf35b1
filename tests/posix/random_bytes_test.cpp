#include "posix/random_bytes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace tvl {
namespace {

TEST(RandomBytes, FillsEveryBytePastWhatOneCallGives) {
    // Zero-filled, with a tail past two calls of 256: a part left out stays all zero.
    std::array<std::uint8_t, 600> bytes{};
    fillWithRandomBytes(bytes);
    for (std::size_t offset = 0; offset < bytes.size(); offset += 40) {
        const auto part = std::span{bytes}.subspan(offset, std::min<std::size_t>(40, bytes.size() - offset));
        EXPECT_TRUE(std::ranges::any_of(part, [](std::uint8_t byte) { return byte != 0; })) << "at " << offset;
    }
}

}  // namespace
}  // namespace tvl
