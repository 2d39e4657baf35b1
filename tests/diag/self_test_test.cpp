#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "diag/self_test.hpp"
#include "support/delegate_fixture.hpp"

namespace tvl {
namespace {

namespace fs = std::filesystem;

class SelfTest : public test::DelegateFixture {
protected:
    std::string scratch() const { return "/tmp/tvl-selftest-" + platform.process.lastUuid; }
    void run() {
        LastFolderStore store{platform.files, platform.process};
        runSelfTest(platform.services(), store);
        platform.dispatch.settle();
    }
};

TEST_F(SelfTest, PassesAndCleansUpWhereverTheDataDirectoryIs) {
    struct Row {
        const char* name;
        std::optional<std::string> variable;
        bool roundTrip;
    };
    const Row rows[] = {
        {"variable absent: the user's own file is never touched", std::nullopt, false},
        {"variable empty: treated as absent", "", false},
        {"missing data directory", temporary / "data/deeper", true},
    };
    platform.process.supportDirectories = {temporary / "support"};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        platform.process.lines.clear();
        if (row.variable) {
            platform.process.environment["TVL_DATA_DIR"] = *row.variable;
        } else {
            platform.process.environment.erase("TVL_DATA_DIR");
        }
        run();
        EXPECT_EQ(platform.process.lines, std::vector<std::string>{"TVL SELF TEST OK"});
        EXPECT_FALSE(platform.process.exitStatus) << "it returns; the launch dispatch ends the process";
        EXPECT_FALSE(fs::exists(scratch()));
        EXPECT_FALSE(fs::exists(temporary / "support/Tovelin"));
        if (row.roundTrip) {
            std::ifstream file{*row.variable + "/last-folder.txt"};
            EXPECT_EQ(std::string(std::istreambuf_iterator<char>{file}, {}), "/missing-path-tvl\n");
            EXPECT_FALSE(fs::exists(*row.variable + "/last-folder.tmp"));
        }
        EXPECT_EQ(count("query") + count("open"), 0U);
    }
}

TEST_F(SelfTest, FailsWhenTheStoreCannotSaveAndLeavesTheScratchFolder) {
    std::ofstream{temporary / "file"} << "x";
    platform.process.environment["TVL_DATA_DIR"] = temporary / "file/data";
    run();
    EXPECT_EQ(platform.process.lines, std::vector<std::string>{"TVL SELF TEST FAILED"});
    EXPECT_EQ(platform.process.exitStatus, 1);
    EXPECT_TRUE(fs::is_directory(scratch() + "/A"));
    fs::remove_all(scratch());
}

TEST_F(SelfTest, FailsWhenADecisionComesOutWrong) {
    // A folder at "/missing" makes the check that expects the file manager's
    // folder get the saved one instead.
    platform.files.pretendFolders.insert("/missing");
    run();
    EXPECT_EQ(platform.process.lines, std::vector<std::string>{"TVL SELF TEST FAILED"});
    EXPECT_EQ(platform.process.exitStatus, 1);
    EXPECT_EQ(count("save"), 0U) << "the round trip comes after the decisions";
    EXPECT_TRUE(fs::is_directory(scratch() + "/A"));
    fs::remove_all(scratch());
}

TEST_F(SelfTest, EveryRunHasItsOwnScratchFolder) {
    run();
    const auto first = platform.process.lastUuid;
    run();
    EXPECT_NE(platform.process.lastUuid, first);
}

}  // namespace
}  // namespace tvl
