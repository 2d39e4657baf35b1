#include "return/target_decision.hpp"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace tvl {
namespace {

// A directory test over a fixed set of folders that remembers what it was asked.
struct RecordingDirectoryTest {
    std::set<std::string> folders;
    std::vector<std::string> asked;
    std::function<bool(const std::string&)> function() {
        return [this](const std::string& path) {
            asked.push_back(path);
            return folders.contains(path);
        };
    }
};

TEST(DecideTarget, PrefersSavedThenFinderThenHomeAndAsksOnlyWhatItNeeds) {
    struct Row {
        const char* name;
        std::optional<std::string> saved;
        std::optional<std::string> finder;
        std::set<std::string> folders;
        TargetDecision expected;
        std::vector<std::string> asked;
    };
    const Row rows[] = {
        {"both absent", std::nullopt, std::nullopt, {}, TargetDecision::newWindow("/home"), {}},
        {"both folders: saved wins", "/s", "/f", {"/s", "/f"}, TargetDecision::open("/s"), {"/s"}},
        {"saved empty", "", "/f", {"/f"}, TargetDecision::open("/f"), {"/f"}},
        {"saved missing", "/s", "/f", {"/f"}, TargetDecision::open("/f"), {"/s", "/f"}},
        {"finder empty", "/s", "", {}, TargetDecision::newWindow("/home"), {"/s"}},
        {"neither qualifies", "/s", "/f", {"/home"}, TargetDecision::newWindow("/home"), {"/s", "/f"}},
        {"trailing slash kept", "/s/", std::nullopt, {"/s/"}, TargetDecision::open("/s/"), {"/s/"}},
        {"white space kept", " /s", std::nullopt, {" /s"}, TargetDecision::open(" /s"), {" /s"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingDirectoryTest directories{row.folders, {}};
        const auto decision = decideTarget(
            {.saved = row.saved, .currentFinder = row.finder, .home = "/home", .isDirectory = directories.function()});
        EXPECT_EQ(decision, row.expected);
        EXPECT_EQ(decision.path(), row.expected.path()) << "paths come back byte for byte";
        EXPECT_EQ(directories.asked, row.asked);
    }
}

TEST(DecideTarget, FallsBackToHomeEvenWhenHomeIsNoFolder) {
    const auto decision = decideTarget(
        {.saved = std::nullopt, .currentFinder = "/f", .home = "", .isDirectory = [](auto&) { return false; }});
    EXPECT_EQ(decision, TargetDecision::newWindow(""));
}

TEST(TargetDecision, EqualityIsSameCaseAndCanonicallyEquivalentPath) {
    EXPECT_EQ(TargetDecision::open("/caf\u00E9"), TargetDecision::open("/cafe\u0301"));
    EXPECT_NE(TargetDecision::open("/a"), TargetDecision::open("/a/"));
    EXPECT_NE(TargetDecision::open("/a"), TargetDecision::open("/A"));
    EXPECT_NE(TargetDecision::open("/a"), TargetDecision::newWindow("/a"));
}

}  // namespace
}  // namespace tvl
