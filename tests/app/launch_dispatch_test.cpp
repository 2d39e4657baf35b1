#include <gtest/gtest.h>

#include "app/help_text.hpp"
#include "support/delegate_fixture.hpp"

namespace tvl {
namespace {

using LaunchDispatch = test::DelegateFixture;

TEST_F(LaunchDispatch, ProbePrintsTheFrontFolderOrNothingAndEnds) {
    struct Row {
        const char* name;
        std::function<void(test::FakeFrontFolder&)> finder;
        std::string line;
    };
    const Row rows[] = {
        {"a folder", [](auto& s) { s.answerPath(" /Users/a b/\u6587/\n"); }, "FINDER_PATH=/Users/a b/\u6587/"},
        {"no window", [](auto& s) { s.answerNoWindow(); }, "FINDER_PATH="},
        {"permission refused", [](auto& s) { s.answerRefusal(); }, "FINDER_PATH="},
        {"other failure", [](auto& s) { s.answerFailure(); }, "FINDER_PATH="},
        // A second line would read as a second answer.
        {"a line feed inside", [](auto& s) { s.answerPath("/a\nFINDER_PATH=/etc/"); }, "FINDER_PATH="},
        {"a carriage return inside", [](auto& s) { s.answerPath("/a\rb/"); }, "FINDER_PATH="},
        {"a tab inside", [](auto& s) { s.answerPath("/a\tb/"); }, "FINDER_PATH="},
        {"the last C0 control",
         [](auto& s) {
             s.answerPath(
                 "/a\x1F"
                 "b/");
         },
         "FINDER_PATH="},
        {"DEL",
         [](auto& s) {
             s.answerPath(
                 "/a\x7F"
                 "b/");
         },
         "FINDER_PATH="},
        {"a space and U+00A0 are not control characters", [](auto& s) { s.answerPath("/a b\u00A0c/"); },
         "FINDER_PATH=/a b\u00A0c/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        platform.process.lines.clear();
        platform.process.exitStatus.reset();
        platform.effects.clear();
        row.finder(platform.frontFolder);
        launchWith({"--probe-finder"});
        EXPECT_EQ(platform.process.lines, std::vector<std::string>{row.line});
        EXPECT_EQ(platform.process.exitStatus, 0);
        platform.dispatch.settle();
        EXPECT_EQ(effects(), std::vector<std::string>{"query"}) << "no folder opened, nothing saved";
        EXPECT_EQ(platform.dispatch.timersScheduled(), 0U);
    }
}

TEST_F(LaunchDispatch, SelfTestWinsOverTheProbe) {
    launchWith({"--probe-finder", "--self-test"});
    EXPECT_EQ(platform.process.lines, std::vector<std::string>{"TVL SELF TEST OK"});
    EXPECT_EQ(platform.process.exitStatus, 0);
    EXPECT_EQ(count("query") + count("open"), 0U);
}

TEST_F(LaunchDispatch, HelpAndVersionPrintAndEndWithoutStartingAnything) {
    struct Row {
        const char* option;
        std::string firstLine;
        std::size_t lineCount;
    };
    const Row rows[] = {
        {"--help", "Usage: tovelin [--help | --version | --self-test | --probe-finder]", helpLines().size()},
        {"--version", versionLine(), 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.option);
        platform.process.lines.clear();
        platform.process.exitStatus.reset();
        launchWith({row.option});
        ASSERT_EQ(platform.process.lines.size(), row.lineCount);
        EXPECT_EQ(platform.process.lines.front(), row.firstLine);
        EXPECT_EQ(platform.process.exitStatus, 0);
        platform.dispatch.settle();
        EXPECT_TRUE(effects().empty()) << "no query, no folder opened, nothing saved";
        EXPECT_EQ(platform.dispatch.timersScheduled(), 0U);
    }
}

TEST_F(LaunchDispatch, NormalStartSchedulesAReturnThenStartsTracking) {
    launchWith({"--self-test=1", "-psn_0_12345"});
    EXPECT_EQ(platform.dispatch.timersScheduled(), 1U);
    EXPECT_FALSE(platform.process.exitStatus);
    platform.dispatch.advanceBy(0.12);
    EXPECT_EQ(platform.dispatch.pendingGlobalWork(QualityOfService::userInitiated), 1U);
    EXPECT_TRUE(platform.process.lines.empty());
}

TEST_F(LaunchDispatch, ReopenAnswersYesAndClosingWindowsNeverEndsTheProgram) {
    makeDelegate();
    EXPECT_TRUE(delegate->applicationShouldHandleReopen());
    EXPECT_FALSE(delegate->applicationShouldTerminateAfterLastWindowClosed());
}

}  // namespace
}  // namespace tvl
