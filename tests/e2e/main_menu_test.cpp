#include <gtest/gtest.h>

#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "e2e/child_process.hpp"
#include "e2e/tovelin_fixture.hpp"
#include "e2e/wait.hpp"
#include "e2e/xvfb_display.hpp"
#include "linux/file_manager/front_folder_query.hpp"

namespace tvl::e2e {
namespace {

constexpr const char* kMenuBarPath = "/io/github/tovelin/Tovelin/menus/menubar";

class MainMenu : public TovelinFixture {
protected:
    // Started, and its menu and actions installed.
    ChildProcess& startAndWaitForMenu(const Environment& variables) {
        auto& tovelin = start(variables);
        EXPECT_TRUE(waitFor([&] { return client.exportedMenu(kMenuBarPath).has_value(); }, 10s))
            << tovelin.standardError();
        return tovelin;
    }
};

TEST_F(MainMenu, EachActionRunsItsCommandWhicheverWayItIsActivated) {
    const auto remembered = folder("remembered");
    const auto home = environment().value("HOME");
    remember(remembered + "/");
    fake.control(windowLine("/w/1", {remembered}));
    auto& tovelin = startAndWaitForMenu(environment());
    ASSERT_TRUE(waitForShown(1)) << tovelin.standardError();
    EXPECT_EQ(client.actionNames(), (std::vector<std::string>{"new-window", "open-last", "quit"}));

    // Commands act at once, outside the return flow's debounce: no waiting between them. Another
    // folder than the launch's, whose show may still wait for its answer and would take this one in.
    const auto moved = folder("moved");
    fake.control(windowLine("/w/1", {moved}));
    remember(moved + "/");
    ASSERT_TRUE(client.activateAction("open-last"));
    ASSERT_TRUE(waitForShown(2));
    ASSERT_TRUE(client.activateAction("new-window"));
    ASSERT_TRUE(waitForShown(3));
    EXPECT_EQ(shownFolders(), (std::vector<std::string>{remembered, moved, home}));
    EXPECT_FALSE(client.activateAction("no-such-action"));

    if (!isInstalled("gapplication")) GTEST_SKIP() << "gapplication (libglib2.0-bin) is not installed";
    // The same command again: it counts only once the debounce has passed.
    waitUntilInstant(std::chrono::steady_clock::now() + kPastDebounce);
    const auto viaTool = runToEnd({.arguments = {"gapplication", "action", kProgramName, "new-window"},
                                   .environment = environment(),
                                   .passAsFd3 = -1},
                                  10s);
    EXPECT_EQ(viaTool.status, std::optional{0}) << viaTool.err;
    ASSERT_TRUE(waitForShown(4));
    EXPECT_EQ(shownFolders().back(), home);
}

TEST_F(MainMenu, OpenLastFolderWaitingForAHungFileManagerHoldsNothingUp) {
    const auto remembered = folder("remembered");
    remember(remembered + "/");
    fake.control("answer hang\n");
    auto& tovelin = startAndWaitForMenu(environment());
    ASSERT_TRUE(waitForShown(1)) << tovelin.standardError();
    // Gone now, so the command has to ask the file manager, which never answers.
    std::filesystem::remove(remembered);
    const auto timeOut = kFileManagerCallTimeout;

    const auto queries = fake.propertyQueries();
    client.activateActionWithoutReply("open-last", 10);
    ASSERT_TRUE(waitFor([&] { return fake.propertyQueries() > queries; }, 5s)) << "the command is asking";
    // The loop answers while the command waits.
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_TRUE(client.actionNames().has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);

    // A second start hands over its activation at once, and that return is not lost.
    auto& second = start();
    EXPECT_EQ(second.waitForExit(5s), std::optional{0}) << second.standardError();
    // The command's one query and the second start's return each give up on
    // the file manager and open home; the other nine requests were dropped.
    EXPECT_TRUE(waitForShown(3, timeOut + 5s));
    const auto home = environment().value("HOME");
    EXPECT_EQ(shownFolders(), (std::vector<std::string>{remembered, home, home}));

    // Asking again, and ended meanwhile: the signal is not held up behind the requests.
    const auto queriesNow = fake.propertyQueries();
    client.activateActionWithoutReply("open-last", 10);
    ASSERT_TRUE(waitFor([&] { return fake.propertyQueries() > queriesNow; }, 5s));
    const auto signalled = std::chrono::steady_clock::now();
    EXPECT_EQ(tovelin.stop(SIGTERM, timeOut + 5s), std::optional{0});
    EXPECT_LT(std::chrono::steady_clock::now() - signalled, timeOut + 2s);
}

TEST_F(MainMenu, AFloodOfNewWindowRequestsOpensOneWindowPerInterval) {
    auto& tovelin = startAndWaitForMenu(environment());
    ASSERT_TRUE(waitForShown(1)) << tovelin.standardError();

    const auto sent = std::chrono::steady_clock::now();
    client.activateActionWithoutReply("new-window", 50);
    // Answered after every request before it was handled, on the same connection.
    ASSERT_TRUE(client.actionNames().has_value());
    const auto handled = std::chrono::steady_clock::now() - sent;
    const auto intervals = static_cast<std::size_t>(handled / kDebounceInterval);
    // Each show accepted finds the file manager with calls of its own, which
    // may end after that answer: the first is waited for.
    EXPECT_TRUE(waitFor([&] { return fake.shownUris().size() >= 2U; }, 10s)) << tovelin.standardError();
    EXPECT_LE(fake.shownUris().size(), 2U + intervals) << "the launch's, then one per interval";
}

TEST_F(MainMenu, IsExportedWithTheTitlesOfTheLanguageChosenAtStart) {
    struct Row {
        const char* name;
        const char* variable;
        const char* value;
        std::vector<std::string> menu;
    };
    const Row rows[] = {
        {"English",
         "LANGUAGE",
         "en_US",
         {"item label=Tovelin", "  submenu", "    section", "      item label=Open Last Folder action=app.open-last",
          "      item label=New File Manager Window action=app.new-window", "    section",
          "      item label=Quit Tovelin action=app.quit"}},
        {"Chinese",
         "LANG",
         "zh_CN.UTF-8",
         {"item label=Tovelin", "  submenu", "    section", "      item label=打开上次的文件夹 action=app.open-last",
          "      item label=打开新的文件管理器窗口 action=app.new-window", "    section",
          "      item label=退出Tovelin action=app.quit"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto& tovelin = startAndWaitForMenu(environment().set(row.variable, row.value));
        EXPECT_EQ(client.exportedMenu(kMenuBarPath), row.menu);
        ASSERT_EQ(tovelin.terminate(5s), std::optional{0});
    }
}

// A GTK consumer, as a global menu is, draws an item for each top-level
// entry from its label, and complains of any without one.
TEST_F(MainMenu, AGtkMenuBarShowsItsApplicationMenuByNameAndLogsNothing) {
    if (!isInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    const auto probe =
        runToEnd({.arguments = {kGtkMenuBarScript, "--probe"}, .environment = environment(), .passAsFd3 = -1}, 20s);
    if (probe.status != std::optional{0}) {
        GTEST_SKIP() << "GTK 3 cannot be had from Python (Debian packages python3-gi gir1.2-gtk-3.0): " << probe.err;
    }
    const XvfbDisplay display;
    ASSERT_FALSE(display.name().empty()) << "Xvfb did not start: " << display.errors();
    startAndWaitForMenu(environment());

    // No accessibility bus here to complain about.
    const auto bar = runToEnd({.arguments = {kGtkMenuBarScript, kProgramName, kMenuBarPath},
                               .environment = environment().set("DISPLAY", display.name()).set("NO_AT_BRIDGE", "1"),
                               .passAsFd3 = -1},
                              20s);
    EXPECT_EQ(bar.status, std::optional{0});
    EXPECT_EQ(bar.out, "Tovelin\n");
    EXPECT_EQ(bar.err, "");
}

TEST_F(MainMenu, QuitAndTerminationSignalsEndWithStatusZeroAbandoningWorkInFlight) {
    struct Row {
        const char* name;
        // The quit action when 0.
        int signal;
        // A tracking pass rather than the first return is waiting for the file manager.
        bool trackingPass;
    };
    const Row rows[] = {
        {"quit, a return in flight", 0, false},
        {"quit, a tracking pass in flight", 0, true},
        {"SIGTERM, a return in flight", SIGTERM, false},
        {"SIGINT, a tracking pass in flight", SIGINT, true},
    };
    const auto front = folder("front");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A saved path that is not a folder: the first return has to ask.
        remember(root / "gone/");
        const auto queriesBefore = fake.propertyQueries();
        const auto shownBefore = fake.shownUris().size();
        fake.control(row.trackingPass ? windowLine("/w/1", {front}) : "answer hang\n");

        auto& tovelin = startAndWaitForMenu(environment());
        if (row.trackingPass) {
            // The first return saves the front folder; then the tracker's next query hangs.
            ASSERT_TRUE(waitForShown(shownBefore + 1)) << tovelin.standardError();
            fake.control("answer hang\n");
            const auto queries = fake.propertyQueries();
            // Single flight: once the hanging query arrives, every earlier pass has finished.
            ASSERT_TRUE(waitFor([&] { return fake.propertyQueries() > queries; }, kTick + 3s));
        } else {
            ASSERT_TRUE(waitFor([&] { return fake.propertyQueries() > queriesBefore; }, 10s));
        }
        const auto savedBefore = saved();
        struct stat before {};
        ASSERT_EQ(::stat(lastFolderFile().c_str(), &before), 0);

        std::optional<int> status;
        if (row.signal == 0) {
            // The reply may or may not leave before the loop ends; the exit is what counts.
            client.activateAction("quit");
            status = tovelin.waitForExit(5s);
        } else {
            status = tovelin.stop(row.signal, 5s);
        }
        EXPECT_EQ(status, std::optional{0}) << tovelin.standardError();
        struct stat after {};
        ASSERT_EQ(::stat(lastFolderFile().c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
        EXPECT_EQ(saved(), savedBefore);
    }
}

}  // namespace
}  // namespace tvl::e2e
