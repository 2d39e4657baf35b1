#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "l10n/text_pairs.hpp"
#include "support/delegate_fixture.hpp"

namespace tvl {
namespace {

using QoS = QualityOfService;

class ReturnFlow : public test::DelegateFixture {
protected:
    // A trigger at `seconds` after the start, with every earlier return run to its end.
    void triggerAt(double seconds) {
        platform.dispatch.advanceTo(instantAfter(test::ManualClock::kStart, seconds));
        platform.dispatch.settle();
        delegate->applicationShouldHandleReopen();
    }
    // Runs every step due within the next second, and an alert that a completion scheduled.
    void finish() {
        platform.dispatch.advanceBy(1.0);
        platform.dispatch.settle();
        platform.dispatch.advanceBy(1.0);
    }
};

TEST_F(ReturnFlow, OpensSavedElseFinderElseHomeAndRemembersOnlyWhatItOpens) {
    struct Row {
        const char* name;
        std::optional<std::string> fileBytes;  // written with the saved folder's path put in for "$saved"
        std::function<void(test::FakeFrontFolder&)> finder;
        std::vector<std::string> expectedEffects;
        std::string fileAfter;
    };
    const std::string saved = savedFolder, finder = finderFolder;
    const auto answer = [](std::string text) { return [text](test::FakeFrontFolder& s) { s.answerPath(text); }; };
    const Row rows[] = {
        {"saved folder exists: no query, rewritten",
         saved + "\n",
         answer(finder + "/"),
         {"save " + saved, "open " + saved},
         saved + "\n"},
        {"saved folder gone: finder's folder",
         "/gone/away\n",
         answer("  " + finder + "/\n"),
         {"query", "save " + finder + "/", "open " + finder},
         finder + "/\n"},
        {"saved path is a regular file",
         saved + "/file\n",
         answer(finder),
         {"query", "save " + finder, "open " + finder},
         finder + "\n"},
        {"nothing saved yet",
         std::nullopt,
         answer(finder),
         {"query", "save " + finder, "open " + finder},
         finder + "\n"},
        {"permission refused: the notice, home, nothing saved",
         "/gone\n",
         [](test::FakeFrontFolder& s) { s.answerRefusal(); },
         {"query", "open " + home, "activate", "alert " + std::string{kTexts.permissionMessage.chinese}},
         "/gone\n"},
        {"no window: home, nothing saved", "/gone\n", answer(""), {"query", "open " + home}, "/gone\n"},
        {"finder's folder gone too", "/gone\n", answer("/also/gone/"), {"query", "open " + home}, "/gone\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(dataDir);
        std::ofstream{saved + "/file"} << "x";
        if (row.fileBytes) writeLastFolderFile(*row.fileBytes);
        platform.effects.clear();
        row.finder(platform.frontFolder);

        makeDelegate()->applicationDidFinishLaunching();
        finish();
        EXPECT_EQ(effects(), row.expectedEffects);
        EXPECT_EQ(row.fileBytes || count("save") > 0 ? lastFolderFileContents() : "", row.fileAfter);
    }
}

TEST_F(ReturnFlow, RunsTheDecisionOffTheMainThreadAfterTheDelay) {
    writeLastFolderFile(savedFolder + "\n");
    makeDelegate()->applicationDidFinishLaunching();
    platform.dispatch.advanceBy(0.119);
    EXPECT_EQ(platform.dispatch.pendingGlobalWork(), 0U);
    platform.dispatch.advanceBy(0.001);
    EXPECT_EQ(platform.dispatch.pendingGlobalWork(QoS::userInitiated), 1U);
    EXPECT_TRUE(effects().empty());
    platform.dispatch.releaseGlobalWork();
    EXPECT_TRUE(effects().empty()) << "saving and opening wait for the main queue";
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(effects(), (std::vector<std::string>{"save " + savedFolder, "open " + savedFolder}));
}

TEST_F(ReturnFlow, DebouncesTriggersWithinNineTenthsOfASecond) {
    struct Row {
        const char* name;
        std::vector<double> triggers;
        std::size_t returns;
    };
    const Row rows[] = {
        {"one trigger", {0.0}, 1},
        {"a burst", {0.0, 0.05, 0.1, 0.5, 0.89}, 1},
        {"exactly 0.9 apart", {0.0, 0.9}, 2},
        {"just under 0.9 apart", {0.0, 0.899999}, 1},
        {"dropped triggers do not move the window", {0.0, 0.6, 1.2}, 2},
        {"each accepted trigger starts a new window", {0.0, 0.6, 0.9, 1.7, 1.8}, 3},
        {"spaced out", {0.0, 1.0, 2.0, 3.0}, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeLastFolderFile(savedFolder + "\n");
        platform.effects.clear();
        platform.clock.set(test::ManualClock::kStart);
        makeDelegate();
        for (const double at : row.triggers) triggerAt(at);
        finish();
        EXPECT_EQ(count("open"), row.returns);
    }
}

TEST_F(ReturnFlow, DropsTriggerWhileReturnInFlight) {
    platform.frontFolder.answerPath(finderFolder);
    makeDelegate();
    delegate->applicationDidBecomeActive();
    platform.dispatch.advanceBy(0.12);
    ASSERT_EQ(platform.dispatch.pendingGlobalWork(QoS::userInitiated), 1U) << "the file-manager query is held";

    platform.dispatch.advanceBy(0.88);  // 1.0 s after the accepted trigger
    delegate->applicationShouldHandleReopen();
    platform.dispatch.advanceBy(0.5);
    EXPECT_EQ(platform.dispatch.pendingGlobalWork(), 1U) << "dropped, not queued";

    platform.dispatch.settle();
    EXPECT_EQ(count("open"), 1U);
    // 1.5 s after the accepted trigger, 0.5 s after the dropped one: accepted at once.
    delegate->applicationShouldHandleReopen();
    finish();
    EXPECT_EQ(count("open"), 2U);
}

TEST_F(ReturnFlow, ClockSetBackDropsTriggersUntilItPassesTheLastOneAgain) {
    writeLastFolderFile(savedFolder + "\n");
    makeDelegate();
    triggerAt(10.0);
    finish();
    platform.clock.set(instantAfter(test::ManualClock::kStart, 5.0));
    delegate->applicationShouldHandleReopen();
    finish();  // now 6.0
    platform.clock.set(instantAfter(test::ManualClock::kStart, 10.899));
    delegate->applicationShouldHandleReopen();
    finish();
    EXPECT_EQ(count("open"), 1U);
    platform.clock.set(instantAfter(test::ManualClock::kStart, 10.9));
    delegate->applicationShouldHandleReopen();
    finish();
    EXPECT_EQ(count("open"), 2U);
}

TEST_F(ReturnFlow, PerformReturnStartsNothingWhileOneIsInFlight) {
    makeReturnFlow();
    returns->performReturn();
    returns->performReturn();
    EXPECT_EQ(platform.dispatch.pendingGlobalWork(), 1U);
}

TEST_F(ReturnFlow, DoesNothingOnceTheDelegateIsGone) {
    makeDelegate()->applicationShouldHandleReopen();
    delegate.reset();
    platform.dispatch.advanceBy(0.2);
    EXPECT_EQ(platform.dispatch.pendingGlobalWork(), 0U);

    makeReturnFlow()->performReturn();
    returns.reset();
    platform.dispatch.settle();
    EXPECT_TRUE(effects().empty()) << "no query, no completion";
}

}  // namespace
}  // namespace tvl
