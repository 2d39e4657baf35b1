#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "e2e/bus_client.hpp"
#include "e2e/child_process.hpp"
#include "e2e/environment.hpp"
#include "e2e/location_typing.hpp"
#include "e2e/programs.hpp"
#include "e2e/session_bus.hpp"
#include "e2e/wait.hpp"
#include "e2e/x11_windows.hpp"
#include "e2e/xvfb_display.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {
namespace {

// Debian keeps the activity manager out of PATH.
constexpr const char* kActivityManagerProgram = "/usr/lib/x86_64-linux-gnu/libexec/kactivitymanagerd";

// The real Dolphin, which publishes no window list, with KDE's activity
// manager on a private bus, under openbox on a virtual display.
class DolphinOnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* program : {"dolphin", "Xvfb", "openbox", "xdotool"}) {
            if (!isInstalled(program))
                GTEST_SKIP() << program << " is not installed (Debian packages dolphin, xvfb, openbox, xdotool)";
        }
        if (!std::filesystem::exists(kActivityManagerProgram)) {
            GTEST_SKIP() << "kactivitymanagerd is not installed (Debian package kactivitymanagerd)";
        }
        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
        display = std::make_unique<XvfbDisplay>();
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start: " << display->errors();
        ASSERT_TRUE(client.connected());
        windowManager = start({"openbox", "--sm-disable"});
        X11Windows windows{display->name()};
        ASSERT_TRUE(windows.connected());
        ASSERT_TRUE(waitFor([&] { return windows.has(windows.root(), "_NET_SUPPORTING_WM_CHECK"); }, 20s))
            << "openbox did not start: " << windowManager->standardError();
        activityManager = start({kActivityManagerProgram});
        ASSERT_TRUE(waitFor([&] { return client.hasOwner("org.kde.ActivityManager"); }, 20s))
            << activityManager->standardError();
    }

    Environment environment() const {
        return Environment::isolated(root.path())
            .set("DBUS_SESSION_BUS_ADDRESS", bus.address())
            .set("DISPLAY", display->name())
            .set("QT_QPA_PLATFORM", "xcb")
            .set("TVL_DATA_DIR", root / "data");
    }

    std::unique_ptr<ChildProcess> start(std::vector<std::string> arguments) {
        return std::make_unique<ChildProcess>(
            ChildProcess::Options{.arguments = std::move(arguments), .environment = environment(), .passAsFd3 = -1});
    }

    // The resource the activity manager has in front.
    std::string focused() {
        const auto reply = client.callMethod("org.kde.ActivityManager", "/SLC", "org.kde.ActivityManager.SLC",
                                             "focussedResourceURI", nullptr, G_VARIANT_TYPE("(s)"));
        if (!reply) return "";
        const gchar* uri = nullptr;
        g_variant_get(reply.get(), "(&s)", &uri);
        return uri;
    }

    std::string activeWindowName() {
        return runToEnd({.arguments = {"xdotool", "getactivewindow", "getwindowname"},
                         .environment = environment(),
                         .passAsFd3 = -1},
                        10s)
            .out;
    }

    std::string folder(const std::string& name) {
        const std::string path = root / name;
        std::filesystem::create_directories(path);
        return path;
    }

    std::optional<std::string> saved() const {
        const std::string file = root / "data/last-folder.txt";
        if (!std::filesystem::exists(file)) return std::nullopt;
        return readFile(file);
    }

    test::TemporaryDirectory root;
    SessionBus bus;
    BusClient client{bus.address()};
    std::unique_ptr<XvfbDisplay> display;
    std::unique_ptr<ChildProcess> windowManager;
    std::unique_ptr<ChildProcess> activityManager;
};

TEST_F(DolphinOnXvfb, TrackingFollowsANavigationThroughTheActivityManagerAndTheNextReturnLandsThere) {
    const auto first = folder("tovelin-first");
    const auto second = folder("tovelin-second");
    const auto dolphin = start({"dolphin", first});
    ASSERT_TRUE(waitFor([&] { return focused() == fileUri(first); }, 30s)) << dolphin->standardError();
    // Up once it also has the file manager's name, which a loaded machine
    // gives it after its window: a return before would start another file manager.
    ASSERT_TRUE(waitFor([&] { return client.hasOwner("org.freedesktop.FileManager1"); }, 30s))
        << dolphin->standardError();

    // Nothing remembered: the first return opens the folder in front, and it is saved.
    ChildProcess tovelin{{.arguments = {kTovelinProgram}, .environment = environment(), .passAsFd3 = -1}};
    ASSERT_TRUE(waitFor([&] { return saved() == first + "/\n"; }, 30s)) << tovelin.standardError();

    ASSERT_TRUE(typeLocation(
        environment(), second, [&] { return focused() == fileUri(second); }, 15s));
    EXPECT_TRUE(waitFor([&] { return saved() == second + "/\n"; }, 30s)) << saved().value_or("(no file)");

    // The return shows the folder tracked: Dolphin's window on it comes to the front.
    client.activate();
    EXPECT_TRUE(waitFor([&] { return activeWindowName().starts_with("tovelin-second"); }, 10s)) << activeWindowName();
    tovelin.terminate(5s);
    EXPECT_EQ(tovelin.standardOutput(), "");
    EXPECT_EQ(tovelin.standardError(), "");
}

}  // namespace
}  // namespace tvl::e2e
