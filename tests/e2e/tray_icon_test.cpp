#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/child_process.hpp"
#include "e2e/fake_status_notifier_watcher_process.hpp"
#include "e2e/tovelin_fixture.hpp"
#include "e2e/wait.hpp"

namespace tvl::e2e {
namespace {

constexpr const char* kMenuBarPath = "/io/github/tovelin/Tovelin/menus/menubar";
// Comfortably more than the debounce, measured from a moment after the accepted trigger.
constexpr auto kPastDebounce = 950ms;

using Registration = FakeStatusNotifierWatcherProcess::Registration;

class TrayIcon : public TovelinFixture {
protected:
    Environment english() const { return environment().set("LANGUAGE", "en_US"); }

    std::unique_ptr<FakeStatusNotifierWatcherProcess> startWatcher() {
        auto watcher = std::make_unique<FakeStatusNotifierWatcherProcess>(bus);
        EXPECT_TRUE(watcher->ready()) << watcher->process().standardError();
        return watcher;
    }

    // The one registration the watcher gets from the running program: its
    // own connection, naming itself.
    std::optional<std::string> registeredService(const FakeStatusNotifierWatcherProcess& watcher) {
        if (!waitFor([&] { return !watcher.registrations().empty(); }, 10s)) return std::nullopt;
        const auto owner = client.nameOwner(kProgramName);
        EXPECT_EQ(watcher.registrations(), (std::vector<Registration>{{owner, owner}}));
        return owner;
    }

    // The build tree's icon theme, where the program runs from here.
    static std::string builtIconTheme() {
        return std::filesystem::canonical(std::string{kBuildDirectory} + "/icons").string();
    }

    Finished panel(const std::string& service, std::vector<std::string> command) {
        return runTrayPanel(bus, root.path(), service, std::move(command));
    }
};

TEST_F(TrayIcon, RegistersWithTheWatcherAndShowsTheInstalledMenu) {
    const auto watcher = startWatcher();
    start(english());
    const auto service = registeredService(*watcher);
    ASSERT_TRUE(service.has_value());

    const auto shown = panel(*service, {"show"});
    EXPECT_EQ(shown.status, std::optional{0}) << shown.err;
    EXPECT_EQ(linesOf(shown.out), (std::vector<std::string>{
                                      "Category='ApplicationStatus'",
                                      "Id='tovelin'",
                                      "Title='Tovelin'",
                                      "Status='Active'",
                                      "IconName='io.github.tovelin.Tovelin'",
                                      "IconThemePath='" + builtIconTheme() + "'",
                                      "IconPixmap=16x16 22x22 24x24 32x32 48x48",
                                      "ToolTip=('io.github.tovelin.Tovelin', [], 'Tovelin', '')",
                                      "ItemIsMenu=false",
                                      "Menu='/MenuBar'",
                                      "item label=Open Last Folder",
                                      "item label=New File Manager Window",
                                      "separator",
                                      "item label=Quit Tovelin",
                                      // Nowhere to press them: the program has no window.
                                      "shortcuts: - - - -",
                                  }));
}

// As a host draws it when the icon is installed in no theme it reads.
TEST_F(TrayIcon, ItsIconIsFoundBesideTheProgramAndComesAsPixmapsInNetworkByteOrder) {
    const auto watcher = startWatcher();
    start(english());
    const auto service = registeredService(*watcher);
    ASSERT_TRUE(service.has_value());

    const auto icon = panel(*service, {"icon"});
    EXPECT_EQ(icon.status, std::optional{0}) << icon.err;
    // Alpha first: the corner is clear, the folder's body opaque #62a0ea.
    EXPECT_EQ(linesOf(icon.out), (std::vector<std::string>{
                                     "theme hicolor/16x16/apps/io.github.tovelin.Tovelin.png",
                                     "theme hicolor/22x22/apps/io.github.tovelin.Tovelin.png",
                                     "theme hicolor/24x24/apps/io.github.tovelin.Tovelin.png",
                                     "theme hicolor/32x32/apps/io.github.tovelin.Tovelin.png",
                                     "theme hicolor/48x48/apps/io.github.tovelin.Tovelin.png",
                                     "theme hicolor/scalable/apps/io.github.tovelin.Tovelin-panel.svg",
                                     "theme hicolor/scalable/apps/io.github.tovelin.Tovelin.svg",
                                     "theme hicolor/symbolic/apps/io.github.tovelin.Tovelin-symbolic.svg",
                                     "pixmap 16x16 corner=00000000 inside=ff62a0ea",
                                     "pixmap 22x22 corner=00000000 inside=ff62a0ea",
                                     "pixmap 24x24 corner=00000000 inside=ff62a0ea",
                                     "pixmap 32x32 corner=00000000 inside=ff62a0ea",
                                     "pixmap 48x48 corner=00000000 inside=ff62a0ea",
                                 }));
}

TEST_F(TrayIcon, ClicksAndMenuItemsRunTheCommandsAndQuitEndsTheProgram) {
    const auto remembered = folder("remembered");
    const auto home = environment().value("HOME");
    remember(remembered + "/");
    // The front folder stays put whatever is shown, so tracking never rewrites the file.
    fake.control("show-folders records\n" + windowLine("/w/1", {remembered}));
    const auto watcher = startWatcher();
    auto& tovelin = start(english());
    const auto service = registeredService(*watcher);
    ASSERT_TRUE(service.has_value());
    ASSERT_TRUE(waitForShown(1)) << tovelin.standardError();

    struct Row {
        const char* name;
        std::vector<std::string> command;
        std::string opened;
    };
    // In this order: once "Open Last Folder" has run, a reopen passes the debounce at once.
    const Row rows[] = {
        {"menu item 2", {"click", "New File Manager Window"}, home},
        {"menu item 1", {"click", "Open Last Folder"}, remembered},
        {"middle click: Open Last Folder", {"secondary-activate"}, remembered},
        {"click: a reopen, through the return flow", {"activate"}, remembered},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The middle click is the menu item's command, which counts once within the debounce.
        if (row.command.front() == "secondary-activate") {
            waitUntilInstant(std::chrono::steady_clock::now() + kPastDebounce);
        }
        const auto before = fake.shownUris().size();
        const auto clicked = panel(*service, row.command);
        ASSERT_EQ(clicked.status, std::optional{0}) << clicked.err;
        ASSERT_TRUE(waitForShown(before + 1));
        EXPECT_EQ(shownFolders().back(), row.opened);
    }

    // The menu item and the middle click are one command: together they count once.
    waitUntilInstant(std::chrono::steady_clock::now() + kPastDebounce);
    const auto beforeBoth = fake.shownUris().size();
    const auto clickedAt = std::chrono::steady_clock::now();
    ASSERT_EQ(panel(*service, {"click", "Open Last Folder"}).status, std::optional{0});
    ASSERT_EQ(panel(*service, {"secondary-activate"}).status, std::optional{0});
    const auto apart = std::chrono::steady_clock::now() - clickedAt;
    // Both handled by the time the program answers; any show they asked for
    // reached the file manager before our query does.
    ASSERT_TRUE(client.actionNames().has_value());
    ASSERT_TRUE(client.openWindows().has_value());
    // Exactly one when the two came within the interval; a slow build may take longer between them.
    EXPECT_GE(fake.shownUris().size(), beforeBoth + 1);
    EXPECT_LE(fake.shownUris().size(), beforeBoth + 1 + static_cast<std::size_t>(apart / kDebounceInterval));

    // A reopen, so the return flow's debounce applies: a second click at once is dropped.
    waitUntilInstant(std::chrono::steady_clock::now() + kPastDebounce);
    const auto before = fake.shownUris().size();
    const auto twice = panel(*service, {"activate", "2"});
    ASSERT_EQ(twice.status, std::optional{0}) << twice.err;
    ASSERT_TRUE(waitForShown(before + 1));
    // A second return from those clicks would have been asked for before this.
    waitUntilInstant(std::chrono::steady_clock::now() + kPastDebounce);
    ASSERT_EQ(panel(*service, {"click", "New File Manager Window"}).status, std::optional{0});
    ASSERT_TRUE(waitForShown(before + 2));
    const auto folders = shownFolders();
    ASSERT_EQ(folders.size(), before + 2);
    EXPECT_EQ(std::vector<std::string>(folders.end() - 2, folders.end()), (std::vector<std::string>{remembered, home}));

    const auto quit = panel(*service, {"click", "Quit Tovelin"});
    EXPECT_EQ(quit.status, std::optional{0}) << quit.err;
    EXPECT_EQ(tovelin.waitForExit(5s), std::optional{0});
    EXPECT_EQ(saved(), remembered + "/\n");
}

TEST_F(TrayIcon, TheMenuRefusesGroupRequestsForMoreItemsThanItHas) {
    const auto watcher = startWatcher();
    auto& tovelin = start(english());
    const auto service = registeredService(*watcher);
    ASSERT_TRUE(service.has_value());

    struct Row {
        int ids;
        bool refused;
    };
    // Up to one id for each item of the menu (its untitled top-level item,
    // the two commands, the separator and quit) and one for the root is answered.
    const Row rows[] = {{1, false}, {6, false}, {7, true}, {1000, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.ids);
        const auto asked = panel(*service, {"group-properties", std::to_string(row.ids)});
        ASSERT_EQ(asked.status, std::optional{0}) << asked.err;
        if (row.refused) {
            EXPECT_EQ(asked.out, "refused org.freedesktop.DBus.Error.LimitsExceeded\n");
        } else {
            EXPECT_TRUE(asked.out.starts_with("answered ")) << asked.out;
        }
    }
    // The other requests that name items or properties.
    struct Request {
        std::vector<std::string> command;
        std::string said;
    };
    const Request requests[] = {
        {{"request", "AboutToShowGroup", "6"}, "answered\n"},
        {{"request", "AboutToShowGroup", "7"}, "refused org.freedesktop.DBus.Error.LimitsExceeded\n"},
        {{"request", "GetLayout", "32"}, "answered\n"},
        {{"request", "GetLayout", "33"}, "refused org.freedesktop.DBus.Error.LimitsExceeded\n"},
    };
    for (const auto& request : requests) {
        SCOPED_TRACE(request.command[1] + " " + request.command[2]);
        const auto asked = panel(*service, request.command);
        ASSERT_EQ(asked.status, std::optional{0}) << asked.err;
        EXPECT_EQ(asked.out, request.said);
    }
    // Refusing leaves the menu as it was.
    EXPECT_EQ(panel(*service, {"show"}).status, std::optional{0});
    EXPECT_TRUE(tovelin.running());
}

// A flood of clicks on an item that does not exist: past a host's share of a
// second they are refused before the menu's library sees them, and the menu
// still answers and still runs its commands.
TEST_F(TrayIcon, TheMenuRefusesMoreEventsThanAHostSends) {
    const auto remembered = folder("remembered");
    remember(remembered);
    const auto watcher = startWatcher();
    auto& tovelin = start(english());
    const auto service = registeredService(*watcher);
    ASSERT_TRUE(service.has_value());
    ASSERT_TRUE(waitForShown(1)) << tovelin.standardError();

    const auto flooded = panel(*service, {"events", "5000", "9999"});
    ASSERT_EQ(flooded.status, std::optional{0}) << flooded.err;
    int answered = -1;
    int refused = -1;
    ASSERT_EQ(std::sscanf(flooded.out.c_str(), "answered %d refused %d", &answered, &refused), 2) << flooded.out;
    // Sent as fast as they are answered: however slow the machine, more than 100 of them come within a second.
    EXPECT_GT(refused, 0);
    EXPECT_EQ(answered + refused, 5000);

    waitUntilInstant(std::chrono::steady_clock::now() + 1100ms);
    const auto before = fake.shownUris().size();
    const auto clicked = panel(*service, {"click", "Open Last Folder"});
    EXPECT_EQ(clicked.status, std::optional{0}) << clicked.err;
    EXPECT_TRUE(waitForShown(before + 1));
    EXPECT_TRUE(tovelin.running());
}

TEST_F(TrayIcon, AWatcherThatComesLaterOrComesBackGetsTheItemOnce) {
    auto& tovelin = start(english());
    ASSERT_TRUE(waitFor([&] { return client.exportedMenu(kMenuBarPath).has_value(); }, 10s)) << tovelin.standardError();

    auto first = startWatcher();
    ASSERT_TRUE(registeredService(*first).has_value());
    ASSERT_EQ(first->process().terminate(5s), std::optional{0});
    first.reset();

    const auto second = startWatcher();
    const auto service = registeredService(*second);
    ASSERT_TRUE(service.has_value());
    const auto shown = panel(*service, {"show"});
    EXPECT_EQ(shown.status, std::optional{0}) << shown.err;
    // Still the one registration, once the item has been read through it.
    EXPECT_EQ(second->registrations().size(), 1U);
    EXPECT_TRUE(tovelin.running());
}

}  // namespace
}  // namespace tvl::e2e
