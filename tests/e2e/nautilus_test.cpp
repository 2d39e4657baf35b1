/*
 * Runs the program against a real Nautilus and checks what it saves and which folders it has
 * opened. The fixture supplies a private session bus, a virtual display and a temporary home, and
 * every process started gets them through the same environment. Tests steer Nautilus over the bus
 * or with xdotool, then poll two things: the folders its windows report and the contents of the
 * saved-folder file. Programs that are not installed lead to a skip, while one that fails to start
 * is a failure.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "e2e/bus_client.hpp"
#include "e2e/child_process.hpp"
#include "e2e/desktop_programs.hpp"
#include "e2e/environment.hpp"
#include "e2e/programs.hpp"
#include "e2e/session_bus.hpp"
#include "e2e/wait.hpp"
#include "e2e/x11_windows.hpp"
#include "e2e/xvfb_display.hpp"
#include "linux/x11/x11_window_stack_reader.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {
namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
// The waits below are reckoned from this: 2 * kTick + 2s gives the tracker 6 s to notice a change.
constexpr auto kTick = 2s;

// The real file manager on a private bus and a virtual display, in a home
// folder of its own.
class NautilusOnXvfb : public ::testing::Test {
protected:
    // The bus and its client already exist as members; the display is started here, after the
    // checks for installed programs, so that a skipped test never launches Xvfb.
    void SetUp() override {
        if (!isInstalled("nautilus")) GTEST_SKIP() << "Nautilus is not installed (Debian package nautilus)";
        if (!isInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
        display = std::make_unique<XvfbDisplay>();
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start: " << display->errors();
        ASSERT_TRUE(client.connected());
    }

    // Needs the display made in SetUp. GTK is held to X11 with software drawing and no
    // accessibility bus, so that it depends on neither the tester's desktop nor a graphics driver.
    // TVL_DATA_DIR leads the program to the same folder that saved() and remember() use.
    Environment environment() const {
        return Environment::isolated(root.path())
            .set("DBUS_SESSION_BUS_ADDRESS", bus.address())
            .set("DISPLAY", display->name())
            .set("GDK_BACKEND", "x11")
            .set("GSK_RENDERER", "cairo")
            .set("GTK_A11Y", "none")
            .set("TVL_DATA_DIR", root / "data");
    }

    void startNautilus() {
        // The qualified name is needed: inside the class, the plain name finds this method and not
        // the free function.
        ASSERT_TRUE(e2e::startNautilus(environment(), client, nautilus))
            << "Nautilus did not take " << kFileManagerName << ": " << nautilus->standardError();
    }

    // A real window manager, which keeps _NET_ACTIVE_WINDOW and the stacking order.
    void startWindowManager() {
        windowManager = std::make_unique<ChildProcess>(ChildProcess::Options{
            .arguments = {"openbox", "--sm-disable"}, .environment = environment(), .passAsFd3 = -1});
        X11Windows windows{display->name()};
        ASSERT_TRUE(windows.connected());
        // A window manager following the EWMH standard sets this property on the root window, so
        // its presence shows that openbox has taken over the display, not merely that its process
        // is running.
        ASSERT_TRUE(waitFor([&] { return windows.has(windows.root(), "_NET_SUPPORTING_WM_CHECK"); }, 20s))
            << "openbox did not start: " << windowManager->standardError();
    }

    // The X window of the file manager's window that shows `folder`, as the
    // window manager lists it; 0 when there is none.
    std::uint32_t windowShowing(const std::string& folder) {
        // Joins two views of the same windows: the bus tells which locations a window id shows,
        // and the X stack tells which X window carries that id as its object path. A window
        // missing from either view gives 0, so callers poll.
        const auto listed = client.openWindows();
        const auto stack = X11WindowStackReader{display->name()}.read("");
        if (!listed || !stack) return 0;
        for (const auto& window : *listed) {
            // Only the first location counts here, whereas nautilusShows() accepts a match in any
            // of them.
            if (window.locations.empty() || pathFromUri(window.locations.front()) != folder) continue;
            for (const auto& client : stack->stack.stacking) {
                if (client.objectPath == window.id) return client.id;
            }
        }
        return 0;
    }

    void stopNautilus() {
        nautilus->terminate(10s);
        // A new Nautilus must not be started while the old one still owns the name, since the wait
        // for the new one could then be met by the old.
        ASSERT_TRUE(waitFor([&] { return !client.hasOwner(kFileManagerName); }, 30s));
    }

    bool nautilusShows(const std::string& folder) {
        const auto windows = client.openWindows();
        if (!windows) return false;
        for (const auto& window : *windows) {
            for (const auto& uri : window.locations) {
                if (pathFromUri(uri) == folder) return true;
            }
        }
        return false;
    }

    std::string folder(const std::string& name) {
        const std::string path = root / name;
        std::filesystem::create_directories(path);
        return path;
    }

    // The text comes back whole, with its line feed, so a saved folder /a/b is compared as
    // "/a/b/\n". No file at all gives nothing, which differs from an empty file.
    std::optional<std::string> saved() const {
        const std::string file = root / "data/last-folder.txt";
        if (!std::filesystem::exists(file)) return std::nullopt;
        return readFile(file);
    }

    void remember(const std::string& path) {
        std::filesystem::create_directories(root / "data");
        // The temporary stream is closed at the end of this statement, so the text is in the file
        // before the program is started.
        std::ofstream{root / "data/last-folder.txt"} << path << "\n";
    }

    // The order of these members matters. The client takes the address of the bus, so the bus
    // comes first; destruction runs backwards, so Nautilus and the window manager go before the
    // display, the bus and the folder they use.
    test::TemporaryDirectory root;
    SessionBus bus;
    BusClient client{bus.address()};
    std::unique_ptr<XvfbDisplay> display;
    std::unique_ptr<ChildProcess> windowManager;
    std::unique_ptr<ChildProcess> nautilus;
};

TEST_F(NautilusOnXvfb, ProbeTrackingAndReturnFollowTheRealFileManager) {
    // The space, the non-ASCII letter and the # have to survive the way into a URI and back; an
    // unescaped # would begin a fragment and cut the path short.
    const auto first = folder("first \u00FCber #1");
    const auto second = folder("second \u4E2D");
    startNautilus();
    ASSERT_TRUE(client.showFolder(fileUri(first)));
    ASSERT_TRUE(waitFor([&] { return nautilusShows(first); }, 30s)) << nautilus->standardError();

    const auto probe = runToEnd(
        {.arguments = {kTovelinProgram, "--probe-finder"}, .environment = environment(), .passAsFd3 = -1}, 30s);
    EXPECT_EQ(probe.status, std::optional{0});
    EXPECT_EQ(probe.out, "FINDER_PATH=" + first + "/\n");
    EXPECT_EQ(probe.err, "");

    {
        // No remembered folder: the front one is opened and saved; then a
        // navigation (another folder shown) is followed.
        ChildProcess tovelin{{.arguments = {kTovelinProgram}, .environment = environment(), .passAsFd3 = -1}};
        ASSERT_TRUE(waitFor([&] { return saved() == first + "/\n"; }, 30s)) << tovelin.standardError();
        ASSERT_TRUE(client.showFolder(fileUri(second)));
        EXPECT_TRUE(waitFor([&] { return saved() == second + "/\n"; }, 30s));
        // Ended before its output is read, so that messages written while shutting down are
        // checked too.
        tovelin.terminate(5s);
        EXPECT_EQ(tovelin.standardOutput(), "");
        EXPECT_EQ(tovelin.standardError(), "");
    }

    // A fresh file manager shows nothing; the restarted program asks it for the remembered folder.
    stopNautilus();
    startNautilus();
    // Makes the later check meaningful: if the folder were already on show, seeing it would not
    // prove that the program had asked for it.
    ASSERT_FALSE(nautilusShows(second));
    ChildProcess tovelin{{.arguments = {kTovelinProgram}, .environment = environment(), .passAsFd3 = -1}};
    EXPECT_TRUE(waitFor([&] { return nautilusShows(second); }, 30s)) << tovelin.standardError();
    tovelin.terminate(5s);
    EXPECT_EQ(tovelin.standardError(), "");
}

TEST_F(NautilusOnXvfb, TrackingFollowsAWindowOpenedBeforeTheFirstTick) {
    const auto remembered = folder("Saved \u03A9");
    const auto other = folder("Other dir");
    remember(remembered + "/");
    startNautilus();

    // Taken before the launch, so the measured time can only be longer than the program has been
    // running. At 1.5 s the test goes on; at 2.3 s the first tick may have passed, and the test is
    // skipped.
    const auto started = std::chrono::steady_clock::now();
    ChildProcess tovelin{{.arguments = {kTovelinProgram}, .environment = environment(), .passAsFd3 = -1}};
    ASSERT_TRUE(waitFor([&] { return nautilusShows(remembered); }, 30s)) << tovelin.standardError();
    // The user opens another folder in a new window at once.
    ASSERT_TRUE(client.showFolder(fileUri(other)));
    ASSERT_TRUE(waitFor([&] { return nautilusShows(other); }, 30s)) << nautilus->standardError();
    if (std::chrono::steady_clock::now() - started >= kTick) {
        tovelin.terminate(5s);
        GTEST_SKIP() << "the file manager took too long: the new window came after the first tracking tick";
    }

    // Two ticks, and time for their queries to be answered.
    EXPECT_TRUE(waitFor([&] { return saved() == other + "/\n"; }, 2 * kTick + 2s)) << saved().value_or("(no file)");
    tovelin.terminate(5s);
    EXPECT_EQ(tovelin.standardOutput(), "");
    EXPECT_EQ(tovelin.standardError(), "");
}

TEST_F(NautilusOnXvfb, TrackingFollowsTheWindowTheUserFocusesWithoutNavigating) {
    if (!isInstalled("openbox")) GTEST_SKIP() << "openbox is not installed (Debian package openbox)";
    if (!isInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
    // A fatal assertion in a helper returns from that helper alone; this wrapper ends the test as
    // well.
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    const auto older = folder("Older \u00E9");
    const auto newer = folder("Newer");
    startNautilus();

    // Nothing remembered and no window: the first return opens the home
    // folder. Done before the user's windows, so that it cannot raise one of
    // them after the user has focused another.
    ChildProcess tovelin{{.arguments = {kTovelinProgram}, .environment = environment(), .passAsFd3 = -1}};
    ASSERT_TRUE(waitFor([&] { return nautilusShows(root / "home"); }, 30s)) << tovelin.standardError();
    ASSERT_TRUE(client.showFolder(fileUri(older)));
    ASSERT_TRUE(waitFor([&] { return nautilusShows(older); }, 30s)) << nautilus->standardError();
    ASSERT_TRUE(client.showFolder(fileUri(newer)));
    ASSERT_TRUE(waitFor([&] { return nautilusShows(newer); }, 30s)) << nautilus->standardError();
    std::uint32_t olderWindow = 0;
    // Polled because the window may reach the bus list and the X stack at different moments; the
    // assignment keeps the id for xdotool once it is found.
    ASSERT_TRUE(waitFor([&] { return (olderWindow = windowShowing(older)) != 0; }, 30s));
    // The newest window, in front, is followed.
    ASSERT_TRUE(waitFor([&] { return saved() == newer + "/\n"; }, 2 * kTick + 2s)) << saved().value_or("(no file)");

    // With --sync, xdotool returns only once the window is active, so the 6 s allowed below are
    // not spent on the switch itself.
    const auto activated = runToEnd({.arguments = {"xdotool", "windowactivate", "--sync", std::to_string(olderWindow)},
                                     .environment = environment(),
                                     .passAsFd3 = -1},
                                    10s);
    ASSERT_EQ(activated.status, std::optional{0}) << activated.err;
    EXPECT_TRUE(waitFor([&] { return saved() == older + "/\n"; }, 2 * kTick + 2s)) << saved().value_or("(no file)");
    tovelin.terminate(5s);
    EXPECT_EQ(tovelin.standardOutput(), "");
    EXPECT_EQ(tovelin.standardError(), "");
}

TEST_F(NautilusOnXvfb, WithoutAWindowManagerTheWindowThatChangedLastStaysInFront) {
    if (!isInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
    const auto older = folder("Older");
    const auto newer = folder("Newer");
    startNautilus();
    ASSERT_TRUE(client.showFolder(fileUri(older)));
    ASSERT_TRUE(waitFor([&] { return nautilusShows(older); }, 30s)) << nautilus->standardError();
    ASSERT_TRUE(client.showFolder(fileUri(newer)));
    ASSERT_TRUE(waitFor([&] { return nautilusShows(newer); }, 30s)) << nautilus->standardError();

    ChildProcess tovelin{{.arguments = {kTovelinProgram}, .environment = environment(), .passAsFd3 = -1}};
    ASSERT_TRUE(waitFor([&] { return saved() == newer + "/\n"; }, 30s)) << saved().value_or("(no file)");
    // The keyboard focus moves to the older window, but nothing says so in
    // the window manager's terms: the rule of the last change stands.
    const auto focused = runToEnd({.arguments = {"xdotool", "search", "--name", "^Older$", "windowfocus", "--sync"},
                                   .environment = environment(),
                                   .passAsFd3 = -1},
                                  10s);
    ASSERT_EQ(focused.status, std::optional{0}) << focused.err;
    // What must not happen cannot be polled for: the old value would satisfy a check at once. So
    // two ticks and one more second, 5 s in all, go by before the file is read.
    const auto settled = std::chrono::steady_clock::now() + 2 * kTick + 1s;
    waitUntilInstant(settled);
    EXPECT_EQ(saved(), newer + "/\n");
    tovelin.terminate(5s);
    EXPECT_EQ(tovelin.standardOutput(), "");
    EXPECT_EQ(tovelin.standardError(), "");
}

}  // namespace
}  // namespace tvl::e2e
