#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/bus_client.hpp"
#include "e2e/child_process.hpp"
#include "e2e/desktop_programs.hpp"
#include "e2e/environment.hpp"
#include "e2e/programs.hpp"
#include "e2e/session_bus.hpp"
#include "e2e/wait.hpp"
#include "e2e/window_search.hpp"
#include "e2e/xvfb_display.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {
namespace {

constexpr const char* kFrontTitle = "Another program";
constexpr const char* kFolderTitle = "Remembered";
// Comfortably more than the debounce, from a moment after the accepted trigger.
constexpr auto kPastDebounce = 950ms;

struct WindowManager {
    const char* name;
    std::vector<std::string> command;
    const char* package;
};

void PrintTo(const WindowManager& windowManager, std::ostream* out) { *out << windowManager.name; }

// The real program and Nautilus under a real X11 window manager: the
// remembered folder's window, opened as a launcher opens it, lies behind
// another program's window, which holds the user's last input (a click and a
// key press, through the X server's test extension). There is no activation
// token on X11 without a desktop shell to make one.
class X11Focus : public ::testing::TestWithParam<WindowManager> {
protected:
    void SetUp() override {
        for (const auto& [program, package] :
             {std::pair{GetParam().command.front().c_str(), GetParam().package}, std::pair{"nautilus", "nautilus"},
              std::pair{"Xvfb", "xvfb"}, std::pair{"xdotool", "xdotool"}, std::pair{"gjs", "gjs"}}) {
            if (!isInstalled(program)) {
                GTEST_SKIP() << program << " is not installed (Debian package " << package << ")";
            }
        }
        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
        ASSERT_TRUE(client.connected());
        display = std::make_unique<XvfbDisplay>();
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start: " << display->errors();
        windowManager = startProgram(GetParam().command);

        ASSERT_TRUE(startNautilus(environment(), client, nautilus))
            << "Nautilus did not take the file manager's name: " << nautilus->standardError();
        std::filesystem::create_directories(remembered);
        ASSERT_TRUE(openAsALauncherDoes(remembered));
        ASSERT_TRUE(waitFor([&] { return !windowsNamed(kFolderTitle).empty(); }, 10s)) << nautilus->standardError();
        std::filesystem::create_directories(root / "data");
        std::ofstream{root / "data/last-folder.txt"} << remembered << "/\n";

        front = startOtherProgram(root.path(), kFrontTitle, environment());
        ASSERT_TRUE(waitFor([&] { return !windowsNamed(kFrontTitle).empty(); }, 10s)) << front->standardError();
    }

    Environment environment() const {
        return Environment::isolated(root.path())
            .set("DBUS_SESSION_BUS_ADDRESS", bus.address())
            .set("DISPLAY", display->name())
            .set("GDK_BACKEND", "x11")
            .set("GTK_A11Y", "none")
            .set("TVL_DATA_DIR", root / "data");
    }

    // The X server's current time, through a window of GTK's; nothing on failure.
    std::optional<std::string> xServerTime() const {
        const auto run = runToEnd({.arguments = {"gjs", "-c",
                                                 "imports.gi.versions.Gtk = '3.0'; imports.gi.versions.GdkX11 = '3.0';"
                                                 "const { Gtk, GdkX11 } = imports.gi; Gtk.init(null);"
                                                 "const w = new Gtk.Window(); w.realize();"
                                                 "print(GdkX11.x11_get_server_time(w.get_window()));"},
                                   .environment = environment(),
                                   .passAsFd3 = -1},
                                  10s);
        const auto lines = linesOf(run.out);
        if (run.status != 0 || lines.size() != 1) return std::nullopt;
        return lines.front();
    }

    // As a launcher opens a folder: through Nautilus's application interface
    // with a startup id of the X server's time. Nautilus keeps that time for
    // the window, and a later show without one is then judged by it: xfwm4
    // raises the window without focusing it.
    bool openAsALauncherDoes(const std::string& path) {
        const auto time = xServerTime();
        if (!time) return false;
        const std::string uri = fileUri(path);
        const gchar* uris[] = {uri.c_str(), nullptr};
        GVariantBuilder platformData;
        g_variant_builder_init(&platformData, G_VARIANT_TYPE_VARDICT);
        g_variant_builder_add(&platformData, "{sv}", "desktop-startup-id",
                              g_variant_new_string(("launcher_TIME" + *time).c_str()));
        return static_cast<bool>(client.callMethod("org.gnome.Nautilus", "/org/gnome/Nautilus",
                                                   "org.freedesktop.Application", "Open",
                                                   g_variant_new("(^asa{sv})", uris, &platformData)));
    }

    std::unique_ptr<ChildProcess> startProgram(std::vector<std::string> arguments) const {
        return std::make_unique<ChildProcess>(
            ChildProcess::Options{.arguments = std::move(arguments), .environment = environment(), .passAsFd3 = -1});
    }

    Finished xdotool(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), "xdotool");
        return runToEnd({.arguments = std::move(arguments), .environment = environment(), .passAsFd3 = -1}, 5s);
    }

    std::vector<std::string> windowsNamed(const std::string& title) const {
        return windowsFound(environment(), {"--name", "^" + title + "$"});
    }

    // The name of the window that has the X server's input focus.
    std::string focusedWindow() const {
        const auto lines = linesOf(xdotool({"getwindowfocus", "getwindowname"}).out);
        return lines.empty() ? "" : lines.front();
    }

    // Brings the other program's window to the front through the window
    // manager, then clicks into it and types a key, as the user would.
    bool focusFrontWindow() const {
        const auto windows = windowsNamed(kFrontTitle);
        if (windows.empty()) return false;
        const auto& window = windows.front();
        return waitFor(
            [&] {
                return xdotool({"windowactivate", "--sync", window}).status == 0 &&
                       xdotool({"mousemove", "--window", window, "100", "100"}).status == 0 &&
                       xdotool({"click", "1"}).status == 0 && xdotool({"key", "a"}).status == 0 &&
                       focusedWindow() == kFrontTitle;
            },
            10s);
    }

    test::TemporaryDirectory root;
    const std::string remembered = root / kFolderTitle;
    SessionBus bus;
    BusClient client{bus.address()};
    std::unique_ptr<XvfbDisplay> display;
    std::unique_ptr<ChildProcess> windowManager;
    std::unique_ptr<ChildProcess> nautilus;
    std::unique_ptr<ChildProcess> front;
};

TEST_P(X11Focus, EveryReturnFocusesTheFolderWindowBehindAnotherProgram) {
    std::unique_ptr<ChildProcess> tovelin;
    struct Trigger {
        const char* name;
        std::function<void()> run;
    };
    const Trigger triggers[] = {
        {"the start", [&] { tovelin = startProgram({kTovelinProgram}); }},
        {"a reopen", [&] { client.activate(); }},
        {"Open Last Folder", [&] { EXPECT_TRUE(client.activateAction("open-last")); }},
    };
    for (const auto& trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        ASSERT_TRUE(focusFrontWindow()) << "the other program's window did not take focus";
        trigger.run();
        EXPECT_TRUE(waitFor([&] { return focusedWindow() == kFolderTitle; }, 10s)) << "focused: " << focusedWindow();
        EXPECT_EQ(windowsNamed(kFolderTitle).size(), 1U);
        waitUntilInstant(std::chrono::steady_clock::now() + kPastDebounce);
    }
    ASSERT_TRUE(tovelin);
    tovelin->terminate(5s);
    EXPECT_EQ(tovelin->standardOutput(), "");
    EXPECT_EQ(tovelin->standardError(), "");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, X11Focus,
                         ::testing::Values(WindowManager{"xfwm4", {"xfwm4", "--compositor=off"}, "xfwm4"},
                                           WindowManager{"openbox", {"openbox"}, "openbox"}),
                         [](const auto& parameter) { return std::string{parameter.param.name}; });

}  // namespace
}  // namespace tvl::e2e
