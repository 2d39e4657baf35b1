#include "store/data_directory.hpp"

#include <gtest/gtest.h>

#include "support/fake_process.hpp"

namespace tvl {
namespace {

TEST(DataDirectory, FollowsTheVariableElseTheApplicationSupportFolder) {
    struct Row {
        const char* name;
        std::optional<std::string> variable;
        std::vector<std::string> supportDirectories;
        std::string expected;
    };
    const Row rows[] = {
        {"variable used as it is", "/data/tvl", {"/home/u/.local/share"}, "/data/tvl"},
        {"no Tovelin appended, trailing slash dropped", "/data/tvl/", {}, "/data/tvl"},
        {"white space is not trimmed", " /data", {}, " /data"},
        {"relative stays relative", "data", {}, "data"},
        {"empty means absent", "", {"/home/u/.local/share"}, "/home/u/.local/share/Tovelin"},
        {"absent", std::nullopt, {"/home/u/.local/share", "/other"}, "/home/u/.local/share/Tovelin"},
        {"no support folder at all", std::nullopt, {}, "/home/u/Library/Application Support/Tovelin"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        test::FakeProcess process;
        process.home = "/home/u";
        process.supportDirectories = row.supportDirectories;
        if (row.variable) process.environment["TVL_DATA_DIR"] = *row.variable;
        EXPECT_EQ(dataDirectory(process), row.expected);
    }
}

}  // namespace
}  // namespace tvl
