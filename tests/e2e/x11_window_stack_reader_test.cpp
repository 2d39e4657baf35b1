#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/child_process.hpp"
#include "e2e/wait.hpp"
#include "e2e/x11_windows.hpp"
#include "e2e/xvfb_display.hpp"
#include "linux/file_manager/x11_window_stack_reader.hpp"

namespace tvl::e2e {
namespace {

// A display of its own with no window manager: the test sets the window
// manager's root properties itself.
class WindowStackOnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        if (!isInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        display = std::make_unique<XvfbDisplay>();
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start: " << display->errors();
        windows = std::make_unique<X11Windows>(display->name());
        ASSERT_TRUE(windows->connected());
    }

    xcb_window_t gtkWindow(const std::string& busName, const std::string& path) {
        const auto window = windows->create();
        windows->setText(window, "_GTK_UNIQUE_BUS_NAME", busName);
        windows->setText(window, "_GTK_WINDOW_OBJECT_PATH", path);
        return window;
    }

    void stack(std::optional<xcb_window_t> active, const std::vector<xcb_window_t>& bottomToTop) {
        if (active) windows->setWindows(windows->root(), "_NET_ACTIVE_WINDOW", {*active});
        windows->setWindows(windows->root(), "_NET_CLIENT_LIST_STACKING", bottomToTop);
        windows->sync();
    }

    std::unique_ptr<XvfbDisplay> display;
    std::unique_ptr<X11Windows> windows;
};

TEST_F(WindowStackOnXvfb, ReadsFocusStackingAndEachWindowsGtkProperties) {
    X11WindowStackReader reader{display->name()};
    // No window manager yet: nothing said about any window.
    const auto bare = reader.read(":1.5");
    ASSERT_TRUE(bare.has_value());
    EXPECT_FALSE(bare->active.has_value());
    EXPECT_TRUE(bare->stacking.empty());

    const auto first = gtkWindow(":1.5", "/w/1");
    const auto other = windows->create();
    const auto second = gtkWindow(":1.5", "/w/2");
    windows->setAtoms(second, "_NET_WM_STATE", {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_HIDDEN"});
    stack(other, {first, other, second});
    const X11ClientWindow firstSeen{.id = first, .busName = ":1.5", .objectPath = "/w/1", .hidden = false};
    const X11ClientWindow otherSeen{.id = other, .busName = "", .objectPath = "", .hidden = false};
    const X11ClientWindow secondSeen{.id = second, .busName = ":1.5", .objectPath = "/w/2", .hidden = true};

    const auto seen = reader.read(":1.5");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->active, otherSeen);
    EXPECT_EQ(seen->stacking, (std::vector{firstSeen, otherSeen, secondSeen}));

    // The same connection sees what changed; a focused window the stacking
    // list lacks is still described.
    const auto unlisted = gtkWindow(":1.5", "/w/3");
    stack(unlisted, {second, first});
    const auto later = reader.read(":1.5");
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->active,
              (X11ClientWindow{.id = unlisted, .busName = ":1.5", .objectPath = "/w/3", .hidden = false}));
    EXPECT_EQ(later->stacking, (std::vector{secondSeen, firstSeen}));

    // Reported changes only: a window restored, then a new focus.
    windows->setAtoms(second, "_NET_WM_STATE", {});
    windows->sync();
    auto restored = secondSeen;
    restored.hidden = false;
    const auto shown = reader.read(":1.5");
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->stacking, (std::vector{restored, firstSeen}));
    stack(first, {second, first});
    const auto focused = reader.read(":1.5");
    ASSERT_TRUE(focused.has_value());
    EXPECT_EQ(focused->active, firstSeen);
    EXPECT_EQ(reader.read(":1.5")->active, firstSeen);
}

// What the main thread may take without waiting: the last look's answer,
// only while the server has reported no change and for the same owner.
TEST_F(WindowStackOnXvfb, TheLastAnswerStandsWithoutALookUntilAChangeIsReported) {
    X11WindowStackReader reader{display->name()};
    EXPECT_FALSE(reader.readIfUnchanged(":1.5").has_value());
    const auto first = gtkWindow(":1.5", "/w/1");
    const auto second = gtkWindow(":1.5", "/w/2");
    stack(first, {first, second});
    // The first look begins to watch the owner's windows, so the next one asks the server again.
    ASSERT_TRUE(reader.read(":1.5").has_value());
    EXPECT_FALSE(reader.readIfUnchanged(":1.5").has_value());
    const auto seen = reader.read(":1.5");
    ASSERT_TRUE(seen.has_value());
    const auto again = reader.readIfUnchanged(":1.5");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->active, seen->active);
    EXPECT_EQ(again->stacking, seen->stacking);
    EXPECT_FALSE(reader.readIfUnchanged(":1.6").has_value());

    stack(second, {second, first});
    EXPECT_FALSE(reader.readIfUnchanged(":1.5").has_value());
    const auto later = reader.read(":1.5");
    ASSERT_TRUE(later.has_value() && later->active.has_value());
    EXPECT_EQ(later->active->id, second);
    const auto laterAgain = reader.readIfUnchanged(":1.5");
    ASSERT_TRUE(laterAgain.has_value() && laterAgain->active.has_value());
    EXPECT_EQ(laterAgain->active->id, second);
}

TEST_F(WindowStackOnXvfb, LeavesOutValuesPastTheirBoundsOrOfAnotherType) {
    const auto longPath = gtkWindow(":1.5", "/w/" + std::string(kMaxWindowPropertyBytes, 'x'));
    const auto wrongType = windows->create();
    windows->setText(wrongType, "_GTK_UNIQUE_BUS_NAME", ":1.5");
    windows->setAtoms(wrongType, "_GTK_WINDOW_OBJECT_PATH", {"PRIMARY"});
    const auto fitting = gtkWindow(":1.5", "/w/" + std::string(kMaxWindowPropertyBytes - 3, 'x'));
    stack(fitting, {longPath, wrongType, fitting});

    X11WindowStackReader reader{display->name()};
    const auto seen = reader.read(":1.5");
    ASSERT_TRUE(seen.has_value());
    ASSERT_EQ(seen->stacking.size(), 3U);
    EXPECT_EQ(seen->stacking[0].objectPath, "");
    EXPECT_EQ(seen->stacking[1].busName, ":1.5");
    EXPECT_EQ(seen->stacking[1].objectPath, "");
    EXPECT_EQ(seen->stacking[2].objectPath.size(), kMaxWindowPropertyBytes);

    // A stacking list past its bound is not read at all; the focused window still is.
    stack(fitting, std::vector<xcb_window_t>(kMaxStackedWindows + 1, wrongType));
    const auto crowded = reader.read(":1.5");
    ASSERT_TRUE(crowded.has_value());
    EXPECT_TRUE(crowded->stacking.empty());
    ASSERT_TRUE(crowded->active.has_value());
    EXPECT_EQ(crowded->active->id, fitting);
}

TEST_F(WindowStackOnXvfb, ConnectsAgainAfterTheServerWentAway) {
    // A display number far above those Xvfb picks as free for the other
    // tests, so that none takes it while the server is gone.
    windows.reset();
    display.reset();
    int number = 600 + static_cast<int>(getpid() % 300);
    for (int tries = 0; tries < 20 && (!display || display->name().empty()); ++tries, ++number) {
        display = std::make_unique<XvfbDisplay>(number);
    }
    ASSERT_FALSE(display->name().empty()) << display->errors();
    const auto name = display->name();
    windows = std::make_unique<X11Windows>(name);
    const auto window = gtkWindow(":1.5", "/w/1");
    stack(window, {window});
    X11WindowStackReader reader{name};
    ASSERT_TRUE(reader.read(":1.5").has_value());

    windows.reset();
    display.reset();
    EXPECT_FALSE(reader.read(":1.5").has_value());
    EXPECT_FALSE(reader.read(":1.5").has_value());

    // A new server on the same display, with nothing set.
    display = std::make_unique<XvfbDisplay>(std::stoi(name.substr(1)));
    ASSERT_EQ(display->name(), name) << display->errors();
    const auto again = reader.read(":1.5");
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->stacking.empty());
}

// A listening socket where an X server would be that accepts connections
// (the kernel completes them) and never greets: a server that hangs.
class SilentServer {
public:
    SilentServer() {
        for (int number = 7000 + static_cast<int>(getpid() % 1000); number < 9000; ++number) {
            socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            // In the abstract namespace, which libxcb tries first: no file is made.
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
            std::memcpy(address.sun_path + 1, path.data(), path.size());
            const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
            if (bind(socket, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(socket, 8) == 0) {
                display = ":" + std::to_string(number);
                return;
            }
            close(socket);
            socket = -1;
        }
    }
    ~SilentServer() {
        if (socket >= 0) close(socket);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string display;

private:
    int socket = -1;
};

TEST(X11WindowStackReader, AServerThatNeverAnswersCostsEachReadNoMoreThanItsDeadline) {
    auto server = std::make_unique<SilentServer>();
    ASSERT_FALSE(server->display.empty());
    X11WindowStackReader reader{server->display};
    for (int read = 0; read < 2; ++read) {
        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(reader.read(":1.5", 100ms).has_value());
        EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    }
    // The connect still waiting ends once the server goes, and the next read takes its failure.
    server.reset();
    EXPECT_FALSE(reader.read(":1.5", 5s).has_value());
}

TEST(X11WindowStackReader, NoServerAtAllIsNothingToRead) {
    X11WindowStackReader reader{":65000"};
    EXPECT_FALSE(reader.read(":1.5").has_value());
}

}  // namespace
}  // namespace tvl::e2e
