#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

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

// Decision rules broken in the one way a check looks for.
TargetDecision passingOverTheSavedFolder(const TargetCandidates& candidates) {
    auto withoutSaved = candidates;
    withoutSaved.saved.reset();
    return decideTarget(withoutSaved);
}
TargetDecision passingOverTheFileManagersFolder(const TargetCandidates& candidates) {
    auto withoutFinder = candidates;
    withoutFinder.currentFinder.reset();
    return decideTarget(withoutFinder);
}
TargetDecision openingHomeInAnExistingWindow(const TargetCandidates& candidates) {
    const auto decision = decideTarget(candidates);
    if (decision.kind() == TargetDecision::Kind::open) return decision;
    return TargetDecision::open(decision.path());
}

// Each check fails on its own: the first that fails ends the run, so what the
// store was asked shows how far it went.
TEST_F(SelfTest, EachCheckCatchesItsOwnFaultAndNoLaterCheckRuns) {
    struct Row {
        const char* name;
        TargetDecision (*rule)(const TargetCandidates&) = decideTarget;
        std::set<std::string> pretendFolders = {};
        bool dataBelowAFile = false;
        bool unreadable = false;
        std::optional<int> writesLeft = std::nullopt;
        std::size_t saves = 0;
        std::size_t loads = 0;
    };
    const Row rows[] = {
        {.name = "check 1: a rule that passes over the saved folder", .rule = passingOverTheSavedFolder},
        {.name = "check 2: a folder at /missing", .pretendFolders = {"/missing"}},
        {.name = "check 2: a rule that passes over the file manager's folder",
         .rule = passingOverTheFileManagersFolder},
        {.name = "check 3: a rule that opens home in an existing window", .rule = openingHomeInAnExistingWindow},
        {.name = "check 4: nowhere to save", .dataBelowAFile = true},
        {.name = "check 5: the saved file cannot be read back", .unreadable = true, .saves = 1, .loads = 1},
        {.name = "check 6: the disk fills after one save", .writesLeft = 1, .saves = 1, .loads = 1},
        {.name = "check 7: a folder at /missing-path-tvl",
         .pretendFolders = {"/missing-path-tvl"},
         .saves = 2,
         .loads = 2},
    };
    std::ofstream{temporary / "file"} << "x";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string data = row.dataBelowAFile ? temporary / "file/data" : temporary / "data";
        fs::remove_all(temporary / "data");
        platform.process.environment["TVL_DATA_DIR"] = data;
        platform.process.lines.clear();
        platform.process.exitStatus.reset();
        platform.effects.clear();
        platform.files.pretendFolders = row.pretendFolders;
        platform.files.unreadableFiles = {};
        if (row.unreadable) platform.files.unreadableFiles.insert(data + "/last-folder.txt");
        platform.files.writesLeft = row.writesLeft;
        const auto readsBefore = platform.files.filesRead().size();

        LastFolderStore store{platform.files, platform.process};
        runSelfTest(platform.services(), store, row.rule);
        EXPECT_EQ(platform.process.lines, std::vector<std::string>{"TVL SELF TEST FAILED"});
        EXPECT_EQ(platform.process.exitStatus, 1);
        EXPECT_EQ(count("save"), row.saves);
        EXPECT_EQ(platform.files.filesRead().size() - readsBefore, row.loads);
        EXPECT_TRUE(fs::is_directory(scratch() + "/A")) << "left behind";
        fs::remove_all(scratch());
    }
}

TEST_F(SelfTest, EveryRunHasItsOwnScratchFolder) {
    run();
    const auto first = platform.process.lastUuid;
    run();
    EXPECT_NE(platform.process.lastUuid, first);
}

}  // namespace
}  // namespace tvl
