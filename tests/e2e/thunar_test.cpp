#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/bus_client.hpp"
#include "e2e/child_process.hpp"
#include "e2e/desktop_programs.hpp"
#include "e2e/environment.hpp"
#include "e2e/mount_namespace.hpp"
#include "e2e/programs.hpp"
#include "e2e/session_bus.hpp"
#include "e2e/wait.hpp"
#include "e2e/window_search.hpp"
#include "e2e/x11_windows.hpp"
#include "e2e/xvfb_display.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {
namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
// Thunar's module as built (empty where it was not), and the one folder Thunar loads modules from.
constexpr const char* kThunarModulePath = TOVELIN_THUNAR_EXTENSION_PATH;
constexpr const char* kThunarModulesFolder = TOVELIN_THUNAR_EXTENSION_DIR;

// Real Thunar with our module, under openbox on a virtual display and a
// private bus. Thunar loads modules from its own folder only, so the build's
// module is bound over that folder in Thunar's mount namespace.
class ThunarExtension : public ::testing::Test {
protected:
    void SetUp() override {
        for (const auto& [program, package] : {std::pair{"thunar", "thunar"}, std::pair{"Xvfb", "xvfb"},
                                               std::pair{"xdotool", "xdotool"}, std::pair{"openbox", "openbox"}}) {
            if (!isInstalled(program))
                GTEST_SKIP() << program << " is not installed (Debian package " << package << ")";
        }
        if (std::string{kThunarModulePath}.empty()) {
            GTEST_SKIP() << "Thunar's module was not built (Debian package libthunarx-3-dev)";
        }
        if (!std::filesystem::is_directory(kThunarModulesFolder)) {
            GTEST_SKIP() << "Thunar's module folder " << kThunarModulesFolder
                         << " is not there (Debian package thunar)";
        }
        std::filesystem::create_directories(modules);
        std::filesystem::copy_file(kThunarModulePath, modules + "/tovelin-thunar.so");
        for (const char* folder : {"Alpha", "Bravo", "Charlie", "Delta", "Echo"}) {
            std::filesystem::create_directories(root / folder);
        }
        const auto command = withFolderBoundOver(modules, kThunarModulesFolder, {"thunar", root / "Alpha"});
        if (!command) GTEST_SKIP() << "the system gives the test no mount namespace (unshare)";

        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
        ASSERT_TRUE(client.connected());
        display = std::make_unique<XvfbDisplay>();
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start: " << display->errors();
        windowManager = start({"openbox", "--sm-disable"});
        X11Windows windows{display->name()};
        ASSERT_TRUE(windows.connected());
        ASSERT_TRUE(waitFor([&] { return windows.has(windows.root(), "_NET_SUPPORTING_WM_CHECK"); }, 20s))
            << "openbox did not start: " << windowManager->standardError();

        thunar = start(*command);
        ASSERT_TRUE(waitFor([&] { return client.hasOwner(kFileManagerName); }, 30s))
            << "Thunar did not take " << kFileManagerName << ": " << thunar->standardError();
    }

    Environment environment() const {
        return Environment::isolated(root.path())
            .set("DBUS_SESSION_BUS_ADDRESS", bus.address())
            .set("DISPLAY", display->name())
            .set("GDK_BACKEND", "x11")
            .set("GTK_A11Y", "none")
            .set("NO_AT_BRIDGE", "1")
            .set("TVL_DATA_DIR", root / "data");
    }

    std::unique_ptr<ChildProcess> start(std::vector<std::string> arguments) const {
        return std::make_unique<ChildProcess>(
            ChildProcess::Options{.arguments = std::move(arguments), .environment = environment(), .passAsFd3 = -1});
    }

    Finished xdotool(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), "xdotool");
        return runToEnd({.arguments = std::move(arguments), .environment = environment(), .passAsFd3 = -1}, 10s);
    }

    std::vector<std::string> thunarWindows() const {
        return managedWindowsFound(environment(), {"--onlyvisible", "--class", "^Thunar$"});
    }

    // The title of the window the window manager has made active: Thunar's
    // begins with the folder's name.
    std::string activeTitle() const {
        const auto lines = linesOf(xdotool({"getactivewindow", "getwindowname"}).out);
        return lines.empty() ? "" : lines.front();
    }

    bool activeShows(const std::string& folder) const { return activeTitle().starts_with(folder + " "); }

    std::string uri(const std::string& folder) const { return fileUri(root / folder); }

    // Each window's key and the location it shows, newest first.
    std::vector<std::pair<std::string, std::string>> shown() {
        std::vector<std::pair<std::string, std::string>> result;
        for (const auto& window : client.extensionWindows().value_or(std::vector<FileManagerWindow>{})) {
            result.emplace_back(window.id, window.locations.empty() ? "" : window.locations.front());
        }
        return result;
    }

    std::string frontWindow() {
        return client.stringProperty(kFileManagerName, kExtensionWindowsPath, kExtensionWindowsInterface, "FrontWindow")
            .value_or("(no answer)");
    }

    // Waits until the extension lists exactly `folders`' locations, newest
    // window first, with the window of `front` in front; answers their keys.
    std::vector<std::string> waitForWindows(const std::vector<std::string>& folders, const std::string& front) {
        std::vector<std::pair<std::string, std::string>> listed;
        std::string frontKey;
        const bool matched = waitFor(
            [&] {
                listed = shown();
                frontKey = frontWindow();
                if (listed.size() != folders.size()) return false;
                for (std::size_t i = 0; i < folders.size(); ++i) {
                    if (listed[i].second != uri(folders[i])) return false;
                }
                for (std::size_t i = 0; i < folders.size(); ++i) {
                    if (folders[i] == front && listed[i].first == frontKey) return true;
                }
                return false;
            },
            10s);
        std::string seen;
        for (const auto& [key, location] : listed) seen += key + " → " + location + "\n";
        EXPECT_TRUE(matched) << "listed:\n" << seen << "front: " << frontKey << "\n" << thunar->standardError();
        std::vector<std::string> keys;
        for (const auto& entry : listed) keys.push_back(entry.first);
        return keys;
    }

    // Types into the active Thunar window as the user would.
    void keys(const std::vector<std::string>& sequence) { EXPECT_EQ(xdotool(sequence).status, 0); }

    void navigate(const std::string& folder) {
        keys({"key", "--clearmodifiers", "ctrl+l"});
        keys({"key", "--clearmodifiers", "ctrl+a"});
        keys({"type", "--delay", "20", root / folder});
        keys({"key", "Return"});
    }

    bool activate(const std::string& folder) {
        for (const auto& window : thunarWindows()) {
            const auto name = linesOf(xdotool({"getwindowname", window}).out);
            if (!name.empty() && name.front().starts_with(folder + " ")) {
                return xdotool({"windowactivate", "--sync", window}).status == 0 &&
                       waitFor([&] { return activeShows(folder); }, 10s);
            }
        }
        return false;
    }

    // What the program's probe prints: the front window's folder.
    std::string probe() const {
        const auto run = runToEnd(
            {.arguments = {kTovelinProgram, "--probe-finder"}, .environment = environment(), .passAsFd3 = -1}, 10s);
        return run.status == 0 ? run.out : "(status " + std::to_string(run.status.value_or(-1)) + ") " + run.err;
    }

    std::string saved() const {
        const std::string file = root / "data/last-folder.txt";
        return std::filesystem::exists(file) ? readFile(file) : "";
    }

    bool presentFolder(const std::string& location, const std::string& token) {
        const auto reply =
            client.callMethod(kFileManagerName, kExtensionWindowsPath, kExtensionWindowsInterface, "PresentFolder",
                              g_variant_new("(ss)", location.c_str(), token.c_str()), G_VARIANT_TYPE("(b)"));
        if (!reply) return false;
        gboolean presented = FALSE;
        g_variant_get(reply.get(), "(b)", &presented);
        return presented != FALSE;
    }

    test::TemporaryDirectory root;
    const std::string modules = root / "thunarx-3";
    SessionBus bus;
    BusClient client{bus.address()};
    std::unique_ptr<XvfbDisplay> display;
    std::unique_ptr<ChildProcess> windowManager;
    std::unique_ptr<ChildProcess> thunar;
};

TEST_F(ThunarExtension, FollowsEveryWindowsFolderAndTheFrontWindow) {
    const auto first = waitForWindows({"Alpha"}, "Alpha");
    ASSERT_TRUE(waitFor([&] { return activeShows("Alpha"); }, 10s)) << activeTitle();

    navigate("Bravo");
    EXPECT_EQ(waitForWindows({"Bravo"}, "Bravo"), first);

    // A second window opens on the same folder, then goes elsewhere.
    keys({"key", "--clearmodifiers", "ctrl+n"});
    ASSERT_TRUE(waitFor([&] { return thunarWindows().size() == 2; }, 10s));
    waitForWindows({"Bravo", "Bravo"}, "Bravo");
    navigate("Charlie");
    const auto both = waitForWindows({"Charlie", "Bravo"}, "Charlie");
    ASSERT_EQ(both.size(), 2U);
    EXPECT_EQ(both[1], first.front());
    EXPECT_NE(both[0], both[1]);

    // A new tab in the second window, then back to the first tab.
    keys({"key", "--clearmodifiers", "ctrl+t"});
    navigate("Delta");
    EXPECT_EQ(waitForWindows({"Delta", "Bravo"}, "Delta"), both);
    keys({"key", "--clearmodifiers", "ctrl+Page_Up"});
    EXPECT_EQ(waitForWindows({"Charlie", "Bravo"}, "Charlie"), both);

    // The other window comes to the front.
    ASSERT_TRUE(activate("Bravo"));
    EXPECT_EQ(waitForWindows({"Charlie", "Bravo"}, "Bravo"), both);
}

TEST_F(ThunarExtension, PresentFolderBringsTheWindowShowingItForwardWithoutAddingOne) {
    waitForWindows({"Alpha"}, "Alpha");
    keys({"key", "--clearmodifiers", "ctrl+n"});
    ASSERT_TRUE(waitFor([&] { return thunarWindows().size() == 2; }, 10s));
    navigate("Charlie");
    waitForWindows({"Charlie", "Alpha"}, "Charlie");
    ASSERT_TRUE(activate("Alpha"));

    struct Case {
        const char* name;
        std::string location;
        std::string token;
        bool presented;
        const char* front;
    };
    const Case cases[] = {
        {"the other window, without a token", uri("Charlie"), "", true, "Charlie"},
        {"the first window, with a token", uri("Alpha"), "test_TIME0", true, "Alpha"},
        {"a token that is ignored", uri("Charlie"), std::string(600, 'x'), true, "Charlie"},
        {"a folder no window shows", uri("Echo"), "", false, "Charlie"},
        {"the folder with a trailing slash", uri("Alpha") + "/", "", false, "Charlie"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(presentFolder(test.location, test.token), test.presented);
        EXPECT_TRUE(waitFor([&] { return activeShows(test.front); }, 10s)) << activeTitle();
        EXPECT_EQ(thunarWindows().size(), 2U);
        EXPECT_EQ(shown().size(), 2U);
    }

    // Arguments of the wrong type are refused; Thunar carries on.
    EXPECT_FALSE(client.callMethod(kFileManagerName, kExtensionWindowsPath, kExtensionWindowsInterface, "PresentFolder",
                                   g_variant_new("(us)", 7u, ""), G_VARIANT_TYPE("(b)")));
    EXPECT_EQ(shown().size(), 2U);
}

// The program reads the extension's object on Thunar's connection: its probe
// and its tracking follow the front window through navigations and windows.
TEST_F(ThunarExtension, TheProgramFollowsTheFrontWindowsFolder) {
    waitForWindows({"Alpha"}, "Alpha");
    EXPECT_EQ(probe(), "FINDER_PATH=" + (root / "Alpha") + "/\n");

    ChildProcess tovelin{{.arguments = {kTovelinProgram}, .environment = environment(), .passAsFd3 = -1}};
    EXPECT_TRUE(waitFor([&] { return saved() == root / "Alpha" + "/\n"; }, 10s)) << tovelin.standardError();
    // The start's return shows Alpha; whichever window shows it is in front.
    ASSERT_TRUE(waitFor([&] { return activeShows("Alpha"); }, 10s)) << activeTitle();

    struct Step {
        const char* name;
        std::function<void()> run;
        const char* folder;
    };
    const Step steps[] = {
        {"a navigation", [&] { navigate("Bravo"); }, "Bravo"},
        {"a new window, then a navigation in it",
         [&] {
             const auto before = thunarWindows().size();
             keys({"key", "--clearmodifiers", "ctrl+n"});
             ASSERT_TRUE(waitFor([&] { return thunarWindows().size() == before + 1; }, 10s));
             ASSERT_TRUE(waitFor([&] { return activeShows("Bravo"); }, 10s)) << activeTitle();
             navigate("Charlie");
         },
         "Charlie"},
        {"a new tab",
         [&] {
             keys({"key", "--clearmodifiers", "ctrl+t"});
             navigate("Delta");
         },
         "Delta"},
        {"back to the first tab",
         [&] {
             keys({"key", "--clearmodifiers", "ctrl+Page_Up"});
         },
         "Charlie"},
        {"another window to the front", [&] { ASSERT_TRUE(activate("Bravo")); }, "Bravo"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        const std::string expected = root / step.folder + "/\n";
        EXPECT_TRUE(waitFor([&] { return probe() == "FINDER_PATH=" + expected; }, 10s)) << probe();
        EXPECT_TRUE(waitFor([&] { return saved() == expected; }, 10s)) << saved();
    }
    tovelin.terminate(5s);
    EXPECT_EQ(tovelin.standardOutput(), "");
    EXPECT_EQ(tovelin.standardError(), "");
}

// Returns with the real program: each opens the front window's folder by
// bringing the window that shows it forward, in front of another program, and
// adds no window; New File Manager Window adds exactly one.
TEST_F(ThunarExtension, EachReturnBringsTheFrontWindowsFolderForwardWithoutAddingAWindow) {
    if (!isInstalled("gjs")) GTEST_SKIP() << "gjs is not installed (Debian package gjs)";
    waitForWindows({"Alpha"}, "Alpha");
    const auto other = startOtherProgram(root.path(), "Another program", environment());
    ASSERT_TRUE(waitFor(
        [&] {
            return !linesOf(xdotool({"search", "--name", "^Another program$"}).out).empty();
        },
        10s))
        << other->standardError();
    ASSERT_TRUE(activate("Alpha"));

    ChildProcess tovelin{{.arguments = {kTovelinProgram}, .environment = environment(), .passAsFd3 = -1}};
    EXPECT_TRUE(waitFor([&] { return saved() == root / "Alpha" + "/\n"; }, 10s)) << tovelin.standardError();
    EXPECT_TRUE(waitFor([&] { return activeShows("Alpha"); }, 10s)) << activeTitle();
    EXPECT_EQ(thunarWindows().size(), 1U);

    struct Step {
        const char* name;
        std::function<void()> run;
        const char* folder;
        std::size_t windows;
    };
    const Step steps[] = {
        {"a navigation", [&] { navigate("Bravo"); }, "Bravo", 1},
        {"a new window, then a navigation in it",
         [&] {
             keys({"key", "--clearmodifiers", "ctrl+n"});
             ASSERT_TRUE(waitFor([&] { return thunarWindows().size() == 2; }, 10s));
             ASSERT_TRUE(waitFor([&] { return activeShows("Bravo"); }, 10s)) << activeTitle();
             navigate("Charlie");
         },
         "Charlie", 2},
        {"a new tab",
         [&] {
             keys({"key", "--clearmodifiers", "ctrl+t"});
             navigate("Delta");
         },
         "Delta", 2},
        {"another window to the front", [&] { ASSERT_TRUE(activate("Bravo")); }, "Bravo", 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        ASSERT_TRUE(waitFor([&] { return saved() == root / step.folder + "/\n"; }, 10s)) << saved();
        // The user goes to another program, then returns.
        const auto others = linesOf(xdotool({"search", "--name", "^Another program$"}).out);
        ASSERT_FALSE(others.empty());
        ASSERT_EQ(xdotool({"windowactivate", "--sync", others.front()}).status, 0);
        ASSERT_TRUE(waitFor([&] { return activeTitle() == "Another program"; }, 10s)) << activeTitle();
        const auto returned = std::chrono::steady_clock::now();
        client.activate();
        EXPECT_TRUE(waitFor([&] { return activeShows(step.folder); }, 10s)) << activeTitle();
        EXPECT_EQ(thunarWindows().size(), step.windows);
        EXPECT_EQ(shown().size(), step.windows);
        // Past the debounce before the next return.
        waitUntilInstant(returned + 950ms);
    }

    EXPECT_TRUE(client.activateAction("new-window"));
    EXPECT_TRUE(waitFor([&] { return thunarWindows().size() == 3; }, 10s)) << thunarWindows().size();
    EXPECT_TRUE(waitFor([&] { return shown().size() == 3; }, 10s));
    // A second window for the same request would come within moments of the first.
    waitUntilInstant(std::chrono::steady_clock::now() + 1s);
    EXPECT_EQ(thunarWindows().size(), 3U);

    tovelin.terminate(5s);
    EXPECT_EQ(tovelin.standardOutput(), "");
    EXPECT_EQ(tovelin.standardError(), "");
}

TEST_F(ThunarExtension, AClosedWindowLeavesTheList) {
    waitForWindows({"Alpha"}, "Alpha");
    keys({"key", "--clearmodifiers", "ctrl+n"});
    ASSERT_TRUE(waitFor([&] { return thunarWindows().size() == 2; }, 10s));
    navigate("Charlie");
    waitForWindows({"Charlie", "Alpha"}, "Charlie");
    keys({"key", "--clearmodifiers", "ctrl+w"});
    ASSERT_TRUE(waitFor([&] { return thunarWindows().size() == 1; }, 10s));
    waitForWindows({"Alpha"}, "Alpha");
}

}  // namespace
}  // namespace tvl::e2e
