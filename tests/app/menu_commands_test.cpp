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
    void choose(const TextPair& title) {
        const auto* item = platform.application.item(std::string{title.english});
        ASSERT_NE(item, nullptr);
        platform.application.choose(*item, *delegate);
    }
};

TEST_F(MenuCommands, OpenLastFolderOpensTheSavedElseTheFrontElseHomeAtOnce) {
    struct Row {
        const char* name;
        std::optional<std::string> fileBytes;
        std::function<void(test::FakeScriptService&)> finder;
        std::vector<std::string> expectedEffects;
    };
    const std::string saved = savedFolder, finder = finderFolder;
    const auto answer = [](std::string text) { return [text](test::FakeScriptService& s) { s.answerPath(text); }; };
    const Row rows[] = {
        {"saved folder exists: no query, file not rewritten", saved + "\n", answer(finder), {"open " + saved}},
        {"saved folder gone: the front folder, saved then opened", "/gone\n", answer(finder + "/"),
         {"query", "save " + finder + "/", "open " + finder}},
        {"saved path is a regular file", saved + "/file\n", answer(finder),
         {"query", "save " + finder, "open " + finder}},
        {"nothing saved, permission refused: home, no notice", std::nullopt,
         [](test::FakeScriptService& s) { s.answerError(std::int64_t{-1743}); }, {"query", "open " + home}},
        {"nothing saved, no window: home", std::nullopt, answer(""), {"query", "open " + home}},
        {"front folder gone too: home", "/gone\n", answer("/also/gone"), {"query", "open " + home}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::filesystem::remove_all(dataDir);
        std::ofstream{saved + "/file"} << "x";
        if (row.fileBytes) writeLastFolderFile(*row.fileBytes);
        row.finder(platform.scripts);
        launch();
        platform.dispatch.settle();
        platform.effects.clear();

        choose(kTexts.openLastFolderTitle);
        // Synchronous on the main thread: done before any queue is served.
        EXPECT_EQ(effects(), row.expectedEffects);
        EXPECT_EQ(platform.dispatch.pendingGlobalWork(), 0U);
        platform.dispatch.settle();
        EXPECT_EQ(platform.alerts.made, 0);
        EXPECT_EQ(count("activate"), 0U);
    }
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
    platform.scripts.answerPath(finderFolder);
    launch();
    platform.dispatch.advanceBy(0.12);
    ASSERT_EQ(platform.dispatch.pendingGlobalWork(QoS::userInitiated), 1U) << "the return's query is held";
    platform.effects.clear();

    choose(kTexts.openLastFolderTitle);
    EXPECT_EQ(effects(), (std::vector<std::string>{"query", "save " + finderFolder, "open " + finderFolder}));
    choose(kTexts.newWindowTitle);
    EXPECT_EQ(count("new window " + home), 1U);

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
