#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/delegate_fixture.hpp"

namespace tvl {
namespace {

using QoS = QualityOfService;

// Launched normally with the saved folder present, so the first return asks
// nothing; the effects of that return are cleared.
class FolderTracking : public test::DelegateFixture {
protected:
    void launch() {
        writeLastFolderFile(savedFolder + "\n");
        platform.frontFolder.answerPath(finderFolder);
        makeDelegate()->applicationDidFinishLaunching();
        platform.dispatch.advanceBy(0.12);
        platform.dispatch.settle();
        platform.effects.clear();
    }
    void advanceToSecond(double seconds) {
        platform.dispatch.advanceTo(instantAfter(test::ManualClock::kStart, seconds));
    }
    void completePass() {
        platform.dispatch.releaseGlobalWork(QoS::utility);
        platform.dispatch.runUntilIdle();
    }
};

TEST_F(FolderTracking, FirstTickAtTwoSecondsSavesADifferentExistingFolder) {
    launch();
    advanceToSecond(1.999);
    EXPECT_EQ(platform.dispatch.pendingGlobalWork(QoS::utility), 0U);
    advanceToSecond(2.0);
    EXPECT_EQ(platform.dispatch.pendingGlobalWork(QoS::utility), 1U);
    completePass();
    EXPECT_EQ(effects(), (std::vector<std::string>{"query", "save " + finderFolder}));
    EXPECT_EQ(lastFolderFileContents(), finderFolder + "\n");
}

TEST_F(FolderTracking, SavesOnTheMainQueueOnceThePassIsOver) {
    launch();
    advanceToSecond(2.0);
    platform.dispatch.releaseGlobalWork(QoS::utility);
    EXPECT_EQ(effects(), std::vector<std::string>{"query"}) << "the store is the main thread's only";
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(effects(), (std::vector<std::string>{"query", "save " + finderFolder}));
}

// Such a name could be saved but never read back as UTF-8: every pass would
// then find the saved path missing and write the file again.
TEST_F(FolderTracking, AFolderWhoseNameIsNotUtf8IsNeverWritten) {
    const std::string latin1 = temporary / "caf\xE9";
    std::filesystem::create_directories(latin1);
    launch();
    platform.frontFolder.answerPath(latin1 + "/");
    for (int pass = 1; pass <= 3; ++pass) {
        SCOPED_TRACE(pass);
        advanceToSecond(2.0 * pass);
        completePass();
    }
    EXPECT_EQ(effects(), (std::vector<std::string>{"query", "query", "query"}));
    EXPECT_EQ(lastFolderFileContents(), savedFolder + "\n");
}

TEST_F(FolderTracking, SavesOnlyWhatDiffersFromTheSavedPath) {
    std::filesystem::create_directories(temporary / "caf\u00E9");
    std::filesystem::create_directory_symlink(temporary / "caf\u00E9", temporary / "cafe\u0301");
    struct Row {
        const char* name;
        std::string saved;
        std::function<void(test::FakeFrontFolder&)> finder;
        std::optional<std::string> expectedSave;
    };
    const auto answer = [](std::string text) { return [text](test::FakeFrontFolder& s) { s.answerPath(text); }; };
    const Row rows[] = {
        {"same folder: not rewritten", finderFolder, answer(finderFolder), std::nullopt},
        {"canonically equivalent: not rewritten", temporary / "caf\u00E9", answer(temporary / "cafe\u0301"),
         std::nullopt},
        {"a trailing slash differs", finderFolder, answer(finderFolder + "/"), finderFolder + "/"},
        {"letter case differs", temporary / "Finder", answer(finderFolder), finderFolder},
        {"not a folder", savedFolder, answer(temporary / "nowhere"), std::nullopt},
        {"no window", savedFolder, answer(""), std::nullopt},
        {"permission refused, silently", savedFolder, [](test::FakeFrontFolder& s) { s.answerRefusal(); },
         std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeLastFolderFile(row.saved + "\n");
        row.finder(platform.frontFolder);
        platform.effects.clear();
        tracking = nullptr;
        makeTracking()->trackFinderFolder();
        completePass();
        std::vector<std::string> expected{"query"};
        if (row.expectedSave) expected.push_back("save " + *row.expectedSave);
        EXPECT_EQ(effects(), expected);
    }
}

TEST_F(FolderTracking, DropsTicksWhileAPassIsInFlightAndKeepsTicking) {
    launch();
    platform.frontFolder.answerNoWindow();
    advanceToSecond(2.0);
    advanceToSecond(4.0);
    EXPECT_EQ(platform.dispatch.pendingGlobalWork(QoS::utility), 1U) << "dropped, not queued";
    completePass();
    advanceToSecond(5.999);
    EXPECT_EQ(platform.dispatch.pendingGlobalWork(QoS::utility), 0U);
    advanceToSecond(6.0);
    completePass();
    EXPECT_EQ(effects(), (std::vector<std::string>{"query", "query"}));
}

// Where the platform waits for the answer on the main loop, the pass is
// over when the answer comes, within the asking call or later.
TEST_F(FolderTracking, APassAskedOnTheMainLoopEndsWithItsAnswer) {
    using OnMainLoop = test::FakeFrontFolder::OnMainLoop;
    platform.frontFolder.askedOnMainLoop(OnMainLoop::answersWithinTheCall);
    launch();
    advanceToSecond(2.0);
    EXPECT_EQ(effects(), (std::vector<std::string>{"query", "save " + finderFolder}));
    advanceToSecond(4.0);
    EXPECT_EQ(effects(), (std::vector<std::string>{"query", "save " + finderFolder, "query"}));

    platform.effects.clear();
    platform.frontFolder.askedOnMainLoop(OnMainLoop::answersWhenReleased);
    platform.frontFolder.answerPath(savedFolder);
    advanceToSecond(6.0);
    advanceToSecond(8.0);
    EXPECT_EQ(effects(), std::vector<std::string>{"query"}) << "the second tick dropped";
    platform.frontFolder.releaseMainLoopAnswers();
    EXPECT_EQ(effects(), (std::vector<std::string>{"query", "save " + savedFolder}));
    platform.frontFolder.askedOnMainLoop(OnMainLoop::answersWithinTheCall);
    advanceToSecond(10.0);
    EXPECT_EQ(effects(), (std::vector<std::string>{"query", "save " + savedFolder, "query"}));
    EXPECT_EQ(platform.dispatch.pendingGlobalWork(QoS::utility), 0U);
}

TEST_F(FolderTracking, StandsAsideDuringAReturn) {
    launch();
    std::filesystem::remove_all(savedFolder);
    advanceToSecond(1.5);
    delegate->applicationShouldHandleReopen();
    advanceToSecond(2.0);  // the return's query is held across the tick
    EXPECT_EQ(platform.dispatch.pendingGlobalWork(QoS::utility), 0U);
    platform.dispatch.settle();
    advanceToSecond(4.0);
    EXPECT_EQ(platform.dispatch.pendingGlobalWork(QoS::utility), 1U);
}

TEST_F(FolderTracking, APassInFlightWhenAReturnStartsStillSavesAndTheLastSaveStays) {
    launch();
    advanceToSecond(2.0);  // pass in flight
    delegate->applicationShouldHandleReopen();
    platform.dispatch.advanceBy(0.12);  // return in flight, loaded the saved folder
    completePass();
    platform.dispatch.settle();
    EXPECT_EQ(effects(), (std::vector<std::string>{"query", "save " + finderFolder, "save " + savedFolder,
                                                   "open " + savedFolder}));
    EXPECT_EQ(lastFolderFileContents(), savedFolder + "\n");
}

TEST_F(FolderTracking, AFailedSaveIsTriedAgainByALaterPass) {
    std::ofstream{temporary / "blocker"} << "x";
    platform.process.environment["TVL_DATA_DIR"] = temporary / "blocker/data";
    platform.frontFolder.answerPath(finderFolder);
    makeTracking()->trackFinderFolder();
    completePass();
    EXPECT_EQ(count("save"), 0U);
    std::filesystem::remove(temporary / "blocker");
    tracking->trackFinderFolder();
    completePass();
    EXPECT_EQ(effects(), (std::vector<std::string>{"query", "query", "save " + finderFolder}));
}

TEST_F(FolderTracking, NoPassOnceTrackingIsGone) {
    makeTracking()->trackFinderFolder();
    tracking.reset();
    platform.dispatch.settle();
    EXPECT_TRUE(effects().empty());
}

}  // namespace
}  // namespace tvl
