#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/child_process.hpp"
#include "e2e/silent_x_server.hpp"
#include "e2e/wait.hpp"
#include "e2e/x11_windows.hpp"
#include "e2e/xvfb_display.hpp"
#include "linux/x11/x11_window_stack_reader.hpp"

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

    // A look once the reader has heard of a change made: the server's news comes in its own time.
    static std::optional<X11WindowStackLook> readOnceChanged(X11WindowStackReader& reader, std::string_view owner) {
        if (!waitFor([&] { return !reader.readIfUnchanged(owner).has_value(); }, 10s)) return std::nullopt;
        return reader.read(owner);
    }

    std::unique_ptr<XvfbDisplay> display;
    std::unique_ptr<X11Windows> windows;
};

TEST_F(WindowStackOnXvfb, ReadsFocusStackingAndEachWindowsGtkProperties) {
    X11WindowStackReader reader{display->name()};
    // No window manager yet: nothing said about any window.
    const auto bare = reader.read(":1.5");
    ASSERT_TRUE(bare.has_value());
    EXPECT_FALSE(bare->stack.active.has_value());
    EXPECT_TRUE(bare->stack.stacking.empty());

    const auto first = gtkWindow(":1.5", "/w/1");
    const auto other = windows->create();
    const auto second = gtkWindow(":1.5", "/w/2");
    windows->setAtoms(second, "_NET_WM_STATE", {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_HIDDEN"});
    stack(other, {first, other, second});
    const X11ClientWindow firstSeen{.id = first, .busName = ":1.5", .objectPath = "/w/1", .hidden = false};
    const X11ClientWindow otherSeen{.id = other, .busName = "", .objectPath = "", .hidden = false};
    const X11ClientWindow secondSeen{.id = second, .busName = ":1.5", .objectPath = "/w/2", .hidden = true};

    const auto seen = readOnceChanged(reader, ":1.5");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->stack.active, otherSeen);
    EXPECT_EQ(seen->stack.stacking, (std::vector{firstSeen, otherSeen, secondSeen}));

    // The same connection sees what changed; a focused window the stacking
    // list lacks is still described.
    const auto unlisted = gtkWindow(":1.5", "/w/3");
    stack(unlisted, {second, first});
    const auto later = readOnceChanged(reader, ":1.5");
    ASSERT_TRUE(later.has_value());
    EXPECT_EQ(later->stack.active,
              (X11ClientWindow{.id = unlisted, .busName = ":1.5", .objectPath = "/w/3", .hidden = false}));
    EXPECT_EQ(later->stack.stacking, (std::vector{secondSeen, firstSeen}));

    // Reported changes only: with the focus elsewhere, the minimised window
    // on top restored, then a new focus.
    stack(other, {first, second});
    ASSERT_TRUE(readOnceChanged(reader, ":1.5").has_value());
    windows->setAtoms(second, "_NET_WM_STATE", {});
    windows->sync();
    auto restored = secondSeen;
    restored.hidden = false;
    const auto shown = readOnceChanged(reader, ":1.5");
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->stack.stacking, (std::vector{firstSeen, restored}));
    stack(first, {second, first});
    const auto focused = readOnceChanged(reader, ":1.5");
    ASSERT_TRUE(focused.has_value());
    EXPECT_EQ(focused->stack.active, firstSeen);
    EXPECT_EQ(reader.read(":1.5")->stack.active, firstSeen);
}

// What the main thread may take without waiting: the last look's answer,
// while the server has reported no change to what it depends on.
TEST_F(WindowStackOnXvfb, TheLastAnswerStandsUntilAChangeToItIsReported) {
    X11WindowStackReader reader{display->name()};
    EXPECT_FALSE(reader.readIfUnchanged(":1.5").has_value());
    const auto first = gtkWindow(":1.5", "/w/1");
    const auto second = gtkWindow(":1.5", "/w/2");
    const auto others = gtkWindow(":1.6", "/w/9");
    stack(others, {first, second, others});
    const auto seen = reader.read(":1.5");
    ASSERT_TRUE(seen.has_value());
    // Watched before they were read: the first look already stands.
    const auto again = reader.readIfUnchanged(":1.5");
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->stack, seen->stack);
    EXPECT_EQ(again->version, seen->version);
    // Only the owner's topmost window can be in front; another owner's look asks afresh.
    EXPECT_EQ(reader.held().watchedWindows, 1U);
    EXPECT_FALSE(reader.readIfUnchanged(":1.6").has_value());
    ASSERT_TRUE(reader.read(":1.5").has_value());

    // Each change that can move the answer, and some the same as before.
    // Each is waited for until the reader has it: the server's news comes
    // in its own time.
    struct Change {
        const char* name;
        std::function<void()> make;
        bool movesTheAnswer;
        // The owner's windows that can decide the answer afterwards.
        std::size_t watched;
    };
    const Change changes[] = {
        {"the owner's window in front minimised",
         [&] { windows->setAtoms(second, "_NET_WM_STATE", {"_NET_WM_STATE_HIDDEN"}); }, true, 2},
        {"its state set again as it was", [&] { windows->setAtoms(second, "_NET_WM_STATE", {"_NET_WM_STATE_HIDDEN"}); },
         false, 2},
        {"the window in front now renamed", [&] { windows->setText(first, "_GTK_WINDOW_OBJECT_PATH", "/w/1b"); }, true,
         2},
        {"the focus on the owner's window",
         [&] {
             stack(first, {first, second, others});
         },
         true, 1},
        {"the stacking order",
         [&] {
             stack(first, {second, others, first});
         },
         true, 1},
        {"the same stacking order again",
         [&] {
             stack(first, {second, others, first});
         },
         false, 1},
        {"the focused window minimised", [&] { windows->setAtoms(first, "_NET_WM_STATE", {"_NET_WM_STATE_HIDDEN"}); },
         true, 2},
    };
    auto version = seen->version;
    for (const auto& change : changes) {
        SCOPED_TRACE(change.name);
        change.make();
        windows->sync();
        const auto look = readOnceChanged(reader, ":1.5");
        ASSERT_TRUE(look.has_value());
        EXPECT_EQ(look->version != version, change.movesTheAnswer);
        version = look->version;
        EXPECT_EQ(reader.readIfUnchanged(":1.5")->version, version);
        EXPECT_EQ(reader.held().watchedWindows, change.watched);
    }
    const auto last = reader.read(":1.5");
    ASSERT_TRUE(last.has_value());
    const X11ClientWindow firstNow{.id = first, .busName = ":1.5", .objectPath = "/w/1b", .hidden = true};
    const X11ClientWindow othersNow{.id = others, .busName = ":1.6", .objectPath = "/w/9", .hidden = false};
    const X11ClientWindow secondNow{.id = second, .busName = ":1.5", .objectPath = "/w/2", .hidden = true};
    EXPECT_EQ(last->stack.active, firstNow);
    EXPECT_EQ(last->stack.stacking, (std::vector{secondNow, othersNow, firstNow}));
}

// A window that rewrites other properties all the time changes nothing:
// behind the window in front it is not even heard from, and in front each
// such notice is dropped as it comes. The reader keeps no more than the
// windows listed.
TEST_F(WindowStackOnXvfb, AWindowFloodingOtherPropertiesChangesNothing) {
    const auto behind = gtkWindow(":1.5", "/w/3");
    const auto quiet = gtkWindow(":1.5", "/w/2");
    const auto busy = gtkWindow(":1.5", "/w/1");
    // Minimised, so the one below it can be in front too.
    windows->setAtoms(busy, "_NET_WM_STATE", {"_NET_WM_STATE_HIDDEN"});
    stack(busy, {behind, quiet, busy});
    X11WindowStackReader reader{display->name()};
    const auto seen = reader.read(":1.5");
    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(reader.held().watchedWindows, 2U);

    // Thousands of notices, each dropped; taken in as they come, as the passes would.
    const auto name = windows->atom("WM_NAME");
    const auto utf8 = windows->atom("UTF8_STRING");
    for (int change = 0; change < 5000; ++change) {
        const auto title = "loading " + std::to_string(change);
        for (const auto window : {busy, behind}) {
            xcb_change_property(windows->raw(), XCB_PROP_MODE_REPLACE, window, name, utf8, 8,
                                static_cast<std::uint32_t>(title.size()), title.data());
        }
        if (change % 1000 == 999) {
            windows->sync();
            reader.catchUp();
        }
    }
    windows->setWindows(windows->root(), "_NET_WORKAREA", {1, 2, 3, 4});
    // Then a change that counts, which comes after all of them.
    windows->setText(quiet, "_GTK_WINDOW_OBJECT_PATH", "/w/2b");
    windows->sync();
    ASSERT_TRUE(waitFor([&] { return reader.held().staleWindows > 0; }, 10s));
    const auto held = reader.held();
    EXPECT_EQ(held.windows, 3U);
    EXPECT_EQ(held.watchedWindows, 2U);
    EXPECT_EQ(held.staleWindows, 1U);

    const auto later = reader.read(":1.5");
    ASSERT_TRUE(later.has_value());
    EXPECT_NE(later->version, seen->version);
    EXPECT_EQ(later->stack.stacking.at(1).objectPath, "/w/2b");
    EXPECT_EQ(later->stack.active, seen->stack.active);
    EXPECT_EQ(reader.held().staleWindows, 0U);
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
    ASSERT_EQ(seen->stack.stacking.size(), 3U);
    EXPECT_EQ(seen->stack.stacking[0].objectPath, "");
    EXPECT_EQ(seen->stack.stacking[1].busName, ":1.5");
    EXPECT_EQ(seen->stack.stacking[1].objectPath, "");
    EXPECT_EQ(seen->stack.stacking[2].objectPath.size(), kMaxWindowPropertyBytes);

    // A stacking list past its bound is not read at all; the focused window still is.
    stack(fitting, std::vector<xcb_window_t>(kMaxStackedWindows + 1, wrongType));
    const auto crowded = readOnceChanged(reader, ":1.5");
    ASSERT_TRUE(crowded.has_value());
    EXPECT_TRUE(crowded->stack.stacking.empty());
    ASSERT_TRUE(crowded->stack.active.has_value());
    EXPECT_EQ(crowded->stack.active->id, fitting);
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
    EXPECT_TRUE(again->stack.stacking.empty());
}

TEST(X11WindowStackReader, AServerThatNeverAnswersCostsEachReadNoMoreThanItsDeadline) {
    auto server = std::make_unique<SilentXServer>();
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
