#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "l10n/text_pairs.hpp"
#include "support/delegate_fixture.hpp"

namespace tvl {
namespace {

using QoS = QualityOfService;

class MenuCommands : public test::DelegateFixture {
protected:
    void launch() {
        platform.languages.tags = {"en-US"};
        makeDelegate()->applicationDidFinishLaunching();
    }
    // Launched, and the launch's return done.
    void launchAndSettle() {
        launch();
        platform.dispatch.advanceBy(0.12);
        platform.dispatch.settle();
        platform.effects.clear();
    }
    void choose(const TextPair& title, CommandOrigin origin = CommandOrigin::anyBusPeer) {
        const auto* item = platform.application.item(std::string{title.english});
        ASSERT_NE(item, nullptr);
        platform.application.choose(*item, *delegate, origin);
    }
};

TEST_F(MenuCommands, OpenLastFolderOpensTheSavedAtOnceElseAsksOffTheMainThread) {
    struct Row {
        const char* name;
        std::optional<std::string> fileBytes;
        std::function<void(test::FakeFrontFolder&)> finder;
        std::vector<std::string> expectedEffects;
    };
    const std::string saved = savedFolder, finder = finderFolder;
    const auto answer = [](std::string text) { return [text](test::FakeFrontFolder& s) { s.answerPath(text); }; };
    const Row rows[] = {
        {"saved folder exists: no query, file not rewritten", saved + "\n", answer(finder), {"open " + saved}},
        {"saved folder gone: the front folder, saved then opened",
         "/gone\n",
         answer(finder + "/"),
         {"query", "save " + finder + "/", "open " + finder}},
        {"saved path is a regular file",
         saved + "/file\n",
         answer(finder),
         {"query", "save " + finder, "open " + finder}},
        {"nothing saved, permission refused: home, no notice",
         std::nullopt,
         [](test::FakeFrontFolder& s) { s.answerRefusal(); },
         {"query", "open " + home}},
        {"nothing saved, no window: home", std::nullopt, answer(""), {"query", "open " + home}},
        {"front folder gone too: home", "/gone\n", answer("/also/gone"), {"query", "open " + home}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(dataDir);
        std::ofstream{saved + "/file"} << "x";
        if (row.fileBytes) writeLastFolderFile(*row.fileBytes);
        row.finder(platform.frontFolder);
        launch();
        platform.dispatch.settle();
        platform.effects.clear();

        choose(kTexts.openLastFolderTitle);
        const bool asks = row.expectedEffects.front() == "query";
        // The saved folder opens before the command returns; the file manager
        // is asked on a background queue, and nothing happens until it answers.
        EXPECT_EQ(effects(), asks ? std::vector<std::string>{} : row.expectedEffects);
        EXPECT_EQ(platform.dispatch.pendingGlobalWork(QoS::userInitiated), asks ? 1U : 0U);
        platform.dispatch.settle();
        EXPECT_EQ(effects(), row.expectedEffects);
        EXPECT_EQ(platform.alerts.made, 0);
        EXPECT_EQ(count("activate"), 0U);
    }
}

TEST_F(MenuCommands, OpenLastFolderWaitingForTheFileManagerHoldsNothingAndDropsFurtherRequests) {
    platform.frontFolder.answerNoWindow();
    launchAndSettle();  // nothing saved: the launch's return opened home
    platform.frontFolder.answerPath(finderFolder);

    choose(kTexts.openLastFolderTitle);
    ASSERT_EQ(platform.dispatch.pendingGlobalWork(QoS::userInitiated), 1U)
        << "the command's query, held: a hung file manager";
    // Well past the debounce, and still one request at a time.
    for (int again = 0; again < 5; ++again) {
        platform.dispatch.advanceBy(1.0);
        choose(kTexts.openLastFolderTitle);
    }
    EXPECT_EQ(platform.dispatch.pendingGlobalWork(QoS::userInitiated), 1U);
    // The main thread is free meanwhile: another command and a reopen run.
    choose(kTexts.newWindowTitle);
    delegate->applicationShouldHandleReopen();
    platform.dispatch.advanceBy(0.12);
    EXPECT_EQ(effects(), std::vector<std::string>{"new window " + home});
    EXPECT_EQ(platform.dispatch.pendingGlobalWork(QoS::userInitiated), 2U) << "the reopen's query too";

    platform.dispatch.releaseGlobalWork(QoS::userInitiated);
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(effects(), (std::vector<std::string>{"new window " + home, "query", "save " + finderFolder,
                                                   "open " + finderFolder}));
    platform.dispatch.settle();
    platform.effects.clear();

    // Answered, so the next request is taken: past the debounce of the one
    // that was, though not of the last one dropped, which restarted nothing.
    platform.dispatch.advanceBy(0.5);
    choose(kTexts.openLastFolderTitle);
    EXPECT_EQ(effects(), std::vector<std::string>{"open " + finderFolder}) << "now the saved folder";
}

TEST_F(MenuCommands, EachCommandRepeatedWithinTheDebounceCountsOnce) {
    writeLastFolderFile(savedFolder + "\n");
    launchAndSettle();
    struct Row {
        const TextPair& title;
        std::string opened;
    };
    for (const auto& row :
         {Row{kTexts.openLastFolderTitle, "open " + savedFolder}, Row{kTexts.newWindowTitle, "new window " + home}}) {
        SCOPED_TRACE(row.title.english);
        platform.effects.clear();
        platform.dispatch.advanceBy(5.0);
        // A flood, one every 10 ms for a second: the first, and the one 0.9 s after it.
        for (int step = 0; step < 100; ++step) {
            choose(row.title);
            platform.dispatch.advanceBy(0.01);
        }
        EXPECT_EQ(count(row.opened), 2U);
        platform.dispatch.settle();
        EXPECT_EQ(count(row.opened), 2U);

        platform.effects.clear();
        platform.dispatch.advanceBy(5.0);
        choose(row.title);
        platform.dispatch.advanceBy(0.89);
        choose(row.title);
        EXPECT_EQ(count(row.opened), 1U) << "0.89 s after the accepted one";
        platform.dispatch.advanceBy(0.01);
        choose(row.title);
        EXPECT_EQ(count(row.opened), 2U) << "0.9 s after it";
    }

    // Each command keeps its own interval.
    platform.dispatch.advanceBy(5.0);
    platform.effects.clear();
    choose(kTexts.openLastFolderTitle);
    choose(kTexts.newWindowTitle);
    EXPECT_EQ(effects(), (std::vector<std::string>{"open " + savedFolder, "new window " + home}));

    // A clock set back never locks a command out.
    platform.clock.set(platform.clock.now() - std::chrono::hours{1});
    choose(kTexts.openLastFolderTitle);
    choose(kTexts.newWindowTitle);
    EXPECT_EQ(count("open") + count("new window"), 4U);
}

TEST_F(MenuCommands, WhatTheUserChoseInTheProgramsOwnMenuRunsEachTime) {
    writeLastFolderFile(savedFolder + "\n");
    launchAndSettle();
    struct Row {
        const TextPair& title;
        std::string opened;
    };
    for (const auto& row :
         {Row{kTexts.openLastFolderTitle, "open " + savedFolder}, Row{kTexts.newWindowTitle, "new window " + home}}) {
        SCOPED_TRACE(row.title.english);
        platform.effects.clear();
        platform.dispatch.advanceBy(5.0);
        for (int step = 0; step < 3; ++step) {
            choose(row.title, CommandOrigin::user);
            platform.dispatch.advanceBy(0.1);
        }
        EXPECT_EQ(count(row.opened), 3U);
        // The user's choices leave the bus's interval alone.
        choose(row.title);
        EXPECT_EQ(count(row.opened), 4U);
    }
}

TEST_F(MenuCommands, OpenLastFolderChosenWhileTheFileManagerIsAskedRunsOnceItAnswers) {
    platform.frontFolder.answerNoWindow();
    launchAndSettle();  // nothing saved: the launch's return opened home
    platform.frontFolder.answerPath(finderFolder);

    choose(kTexts.openLastFolderTitle, CommandOrigin::user);
    for (int again = 0; again < 10; ++again) choose(kTexts.openLastFolderTitle, CommandOrigin::user);
    choose(kTexts.openLastFolderTitle);
    EXPECT_EQ(platform.dispatch.pendingGlobalWork(QoS::userInitiated), 1U) << "one query at a time";
    EXPECT_EQ(effects(), std::vector<std::string>{});

    platform.dispatch.settle();
    // The answer, then the choices waiting, each on the folder now saved; a
    // held key is not taken for more than a few, and the bus's request was dropped.
    EXPECT_EQ(effects(),
              (std::vector<std::string>{"query", "save " + finderFolder, "open " + finderFolder, "open " + finderFolder,
                                        "open " + finderFolder, "open " + finderFolder, "open " + finderFolder}));

    // Waiting again for the file manager: the choices made meanwhile wait their turn once more.
    std::filesystem::remove_all(finderFolder);
    platform.frontFolder.answerPath(savedFolder);
    platform.effects.clear();
    choose(kTexts.openLastFolderTitle, CommandOrigin::user);
    choose(kTexts.openLastFolderTitle, CommandOrigin::user);
    platform.dispatch.settle();
    EXPECT_EQ(effects(),
              (std::vector<std::string>{"query", "save " + savedFolder, "open " + savedFolder, "open " + savedFolder}));
}

TEST_F(MenuCommands, OpenLastFolderLetsTheNextTriggerPastTheDebounce) {
    writeLastFolderFile(savedFolder + "\n");
    launch();
    platform.dispatch.settle();  // the launch's return, accepted at the start
    platform.dispatch.advanceBy(0.3);
    delegate->applicationShouldHandleReopen();
    platform.dispatch.settle();
    EXPECT_EQ(count("open"), 1U) << "dropped: 0.3 s after the launch's trigger";

    choose(kTexts.openLastFolderTitle);
    delegate->applicationShouldHandleReopen();
    platform.dispatch.advanceBy(0.12);
    platform.dispatch.settle();
    EXPECT_EQ(count("open"), 3U) << "the command's folder, then the accepted return's";
}

TEST_F(MenuCommands, RunAtOnceWhileAReturnIsInFlight) {
    platform.frontFolder.answerPath(finderFolder);
    launch();
    platform.dispatch.advanceBy(0.12);
    ASSERT_EQ(platform.dispatch.pendingGlobalWork(QoS::userInitiated), 1U) << "the return's query is held";
    platform.effects.clear();

    choose(kTexts.openLastFolderTitle);
    choose(kTexts.newWindowTitle);
    EXPECT_EQ(effects(), std::vector<std::string>{"new window " + home});
    // The command's own query answers first; the return's is still held.
    platform.dispatch.releaseNewestGlobalWork();
    platform.dispatch.runUntilIdle();
    EXPECT_EQ(effects(), (std::vector<std::string>{"new window " + home, "query", "save " + finderFolder,
                                                   "open " + finderFolder}));
    ASSERT_EQ(platform.dispatch.pendingGlobalWork(QoS::userInitiated), 1U);

    platform.dispatch.settle();
    EXPECT_EQ(count("open " + finderFolder), 2U) << "the return still completes";
}

TEST_F(MenuCommands, NewWindowOpensHomeWithoutAskingOrTouchingTheStore) {
    writeLastFolderFile(savedFolder + "\n");
    launch();
    platform.dispatch.settle();
    platform.effects.clear();
    const auto modified = std::filesystem::last_write_time(lastFolderFile());

    choose(kTexts.newWindowTitle);
    EXPECT_EQ(effects(), std::vector<std::string>{"new window " + home});
    EXPECT_EQ(std::filesystem::last_write_time(lastFolderFile()), modified);
    EXPECT_EQ(lastFolderFileContents(), savedFolder + "\n");
}

}  // namespace
}  // namespace tvl
