#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/bus_client.hpp"
#include "e2e/fake_file_manager_fixture.hpp"
#include "e2e/session_bus.hpp"
#include "e2e/wait.hpp"
#include "e2e/x11_windows.hpp"
#include "e2e/xvfb_display.hpp"
#include "linux/main_context_wait.hpp"
#include "linux/scoped_variable.hpp"
#include "linux/file_manager/front_folder_query.hpp"
#include "linux/x11/x11_window_stack_reader.hpp"
#include "glib_session/main_loop/glib_dispatch.hpp"
#include "glib_session/main_loop/glib_main_loop_waits.hpp"
#include "support/temporary_directory.hpp"

namespace tvl {
// For failures: the answer as it reads.
inline void PrintTo(const FrontFolderAnswer& answer, std::ostream* out) {
    *out << (answer.folder ? "\"" + *answer.folder + "\"" : std::string{"no folder"})
         << (answer.refused ? ", refused" : "");
}
}  // namespace tvl

namespace tvl::e2e {
namespace {

const FrontFolderAnswer kNoFolder{.folder = std::nullopt, .refused = false};

class FrontFolderQueryOnBus : public FakeFileManagerFixture {
protected:
    // Read when the service is made, as the program's own environment is.
    test::ScopedVariable session{"DBUS_SESSION_BUS_ADDRESS", bus.address()};
    ShownFolders shown;
    FrontFolderQuery query{shown};
};

TEST_F(FrontFolderQueryOnBus, AnswersTheFolderOrNoneAndTellsARefusal) {
    const auto a = folder("a b #%");
    struct Row {
        const char* name;
        std::string control;
        FrontFolderAnswer expected;
    };
    const Row rows[] = {
        {"a folder", windowLine("/w/1", {a}), {a + "/", false}},
        {"the root folder", "window /w/1 file:///\n", {"/", false}},
        {"no window", "", kNoFolder},
        {"another scheme", "window /w/1 sftp://host/a\n", {"", false}},
        {"a remote host's file", "window /w/1 file://elsewhere/a\n", {"", false}},
        {"access refused", "answer deny\n" + windowLine("/w/1", {a}), {std::nullopt, true}},
        {"wrong type", "answer wrong-type\n", kNoFolder},
        {"no such property", "answer no-property\n", kNoFolder},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fake.control(row.control);
        EXPECT_EQ(query.askFrontFolder(), row.expected);
    }
}

TEST_F(FrontFolderQueryOnBus, ReadsTheExtensionsObjectOrTheActivityManagerWhereTheFileManagerHasNoWindowList) {
    const auto a = folder("a");
    const auto b = folder("b");
    const std::string file = root / "a file";
    { std::ofstream{file} << "x"; }
    const auto twoWindows = windowLine("/w/2", {a}) + windowLine("/w/1", {b});
    struct Row {
        const char* name;
        std::string control;
        FrontFolderAnswer expected;
    };
    const Row rows[] = {
        {"the window the extension has in front",
         "answer extension\nfront-window /w/1\n" + twoWindows,
         {b + "/", false}},
        {"no window in front: the newest", "answer extension\n" + twoWindows, {a + "/", false}},
        {"a window in front that it does not list",
         "answer extension\nfront-window /w/9\n" + twoWindows,
         {a + "/", false}},
        {"the object on another connection", "answer extension-elsewhere\nfront-window /w/1\n" + twoWindows, kNoFolder},
        {"the activity manager's folder", "answer activity\nfocused " + fileUri(b) + "\n", {b + "/", false}},
        {"the activity manager's file", "answer activity\nfocused " + fileUri(file) + "\n", kNoFolder},
        {"the activity manager's remote folder", "answer activity\nfocused sftp://host/a\n", kNoFolder},
        {"another program in front", "answer activity\n", kNoFolder},
        {"none of them", "answer no-property\n" + twoWindows, kNoFolder},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fake.control(row.control);
        FrontFolderQuery fresh{shown};
        EXPECT_EQ(fresh.askFrontFolder(), row.expected);
    }
}

TEST_F(FrontFolderQueryOnBus, AsksTheSourceThatAnsweredFirstAndLooksAgainWhenItIsGone) {
    const auto a = folder("a");
    const auto b = folder("b");
    fake.control("answer extension\nfront-window /w/1\n" + windowLine("/w/2", {a}) + windowLine("/w/1", {b}));
    EXPECT_EQ(query.askFrontFolder(), (FrontFolderAnswer{b + "/", false}));
    // The window list, then the extension's object.
    EXPECT_TRUE(waitFor([&] { return fake.propertyQueries() >= 2; }, 10s));
    EXPECT_EQ(query.askFrontFolder(), (FrontFolderAnswer{b + "/", false}));
    EXPECT_TRUE(waitFor([&] { return fake.propertyQueries() >= 3; }, 10s));
    EXPECT_EQ(fake.propertyQueries(), 3U);
    // A file manager with the window list took the name: the extension's object is not there.
    fake.control(windowLine("/w/3", {a}));
    EXPECT_EQ(query.askFrontFolder(), (FrontFolderAnswer{a + "/", false}));
}

TEST_F(FrontFolderQueryOnBus, TimesOutOnAFileManagerThatNeverAnswers) {
    fake.control("answer hang\n");
    EXPECT_EQ(query.askFrontFolder(), kNoFolder);
}

TEST_F(FrontFolderQueryOnBus, ReportsAFileManagerThatIsGone) {
    ASSERT_TRUE(fake.process().terminate(5s).has_value());
    BusClient client{bus.address()};
    ASSERT_TRUE(waitFor([&] { return !client.hasOwner("org.freedesktop.FileManager1"); }, 5s));
    EXPECT_EQ(query.askFrontFolder(), kNoFolder);
}

TEST_F(FrontFolderQueryOnBus, OnXTheFileManagersWindowInFrontNamesTheFolder) {
    if (!isInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    XvfbDisplay display;
    ASSERT_FALSE(display.name().empty()) << display.errors();
    X11Windows windows{display.name()};
    ASSERT_TRUE(windows.connected());
    BusClient client{bus.address()};
    const auto owner = client.nameOwner("org.freedesktop.FileManager1");
    ASSERT_FALSE(owner.empty());
    const auto older = folder("older");
    const auto newer = folder("newer");
    fake.control(windowLine("/w/2", {newer}) + windowLine("/w/1", {older}));

    FrontFolderQuery onX{shown, std::make_unique<X11WindowStackReader>(display.name())};
    // No window manager's lists yet: the newest window, as without X.
    EXPECT_EQ(onX.askFrontFolder().folder, newer + "/");

    const auto fileManagers = windows.create();
    windows.setText(fileManagers, "_GTK_UNIQUE_BUS_NAME", owner);
    windows.setText(fileManagers, "_GTK_WINDOW_OBJECT_PATH", "/w/1");
    const auto impostor = windows.create();
    windows.setText(impostor, "_GTK_UNIQUE_BUS_NAME", ":1.9999");
    windows.setText(impostor, "_GTK_WINDOW_OBJECT_PATH", "/w/2");
    windows.setWindows(windows.root(), "_NET_CLIENT_LIST_STACKING", {fileManagers, impostor});
    windows.setWindows(windows.root(), "_NET_ACTIVE_WINDOW", {impostor});
    windows.sync();
    // Another connection's window on top and focused does not count; the file manager's below it does.
    EXPECT_EQ(onX.askFrontFolder().folder, older + "/");
    EXPECT_EQ(onX.askFrontFolder().folder, older + "/");

    // The same reply, byte for byte, over a stack that changed: the answer
    // follows the stack, once the X server's news has come.
    const auto newerWindow = windows.create();
    windows.setText(newerWindow, "_GTK_UNIQUE_BUS_NAME", owner);
    windows.setText(newerWindow, "_GTK_WINDOW_OBJECT_PATH", "/w/2");
    windows.setWindows(windows.root(), "_NET_CLIENT_LIST_STACKING", {fileManagers, newerWindow, impostor});
    windows.sync();
    EXPECT_TRUE(waitFor([&] { return onX.askFrontFolder().folder == newer + "/"; }, 10s));
    windows.setAtoms(newerWindow, "_NET_WM_STATE", {"_NET_WM_STATE_HIDDEN"});
    windows.sync();
    EXPECT_TRUE(waitFor([&] { return onX.askFrontFolder().folder == older + "/"; }, 10s));
    // The same windows without the lookup: the newest.
    EXPECT_EQ(query.askFrontFolder().folder, newer + "/");
}

TEST_F(FrontFolderQueryOnBus, OnXTheActivityManagersFolderCountsOnlyWhileTheFileManagersWindowIsInFront) {
    if (!isInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
    XvfbDisplay display;
    ASSERT_FALSE(display.name().empty()) << display.errors();
    X11Windows windows{display.name()};
    ASSERT_TRUE(windows.connected());
    BusClient client{bus.address()};
    const auto process = client.callMethod("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                           "GetConnectionUnixProcessID",
                                           g_variant_new("(s)", "org.freedesktop.FileManager1"), G_VARIANT_TYPE("(u)"));
    ASSERT_TRUE(process);
    guint32 fileManagerProcess = 0;
    g_variant_get(process.get(), "(u)", &fileManagerProcess);
    const auto a = folder("a");
    fake.control("answer activity\nfocused " + fileUri(a) + "\n");

    const auto fileManagers = windows.create();
    windows.setCardinals(fileManagers, "_NET_WM_PID", {fileManagerProcess});
    const auto others = windows.create();
    windows.setCardinals(others, "_NET_WM_PID", {fileManagerProcess + 1});
    const auto unnamed = windows.create();
    struct Row {
        const char* name;
        std::vector<xcb_window_t> active;
        FrontFolderAnswer expected;
    };
    const Row rows[] = {
        {"the file manager's window", {fileManagers}, {a + "/", false}},
        {"another program's window", {others}, kNoFolder},
        {"a window that names no process", {unnamed}, {a + "/", false}},
        {"no window focused", {}, kNoFolder},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        windows.setWindows(windows.root(), "_NET_ACTIVE_WINDOW", row.active);
        windows.sync();
        FrontFolderQuery onX{shown, std::make_unique<X11WindowStackReader>(display.name())};
        EXPECT_EQ(onX.askFrontFolder(), row.expected);
    }
}

TEST_F(FrontFolderQueryOnBus, FollowsNewWindowsNavigationsAndTheFolderJustShown) {
    const auto a = folder("a");
    const auto b = folder("b \u00E9");
    const auto c = folder("c");
    // The file manager's spelling of b differs from GLib's: é left as UTF-8
    // bytes escaped in lower case, the space escaped, through localhost.
    const std::string bAsFileManagerSpells = "file://localhost" + root.path() + "/b%20%c3%a9";
    struct Step {
        const char* name;
        std::string control;
        std::optional<std::string> justShown;
        std::string text;
        // With `justShown`: the windows as the file manager listed them right after.
        std::optional<std::vector<FileManagerWindow>> windowsAfterShow = std::nullopt;
    };
    const Step steps[] = {
        {"first look", windowLine("/w/1", {a}), std::nullopt, a + "/"},
        {"a new window", "window /w/2 " + bAsFileManagerSpells + "\n" + windowLine("/w/1", {a}), std::nullopt, b + "/"},
        {"a navigation in the older window", "window /w/2 " + bAsFileManagerSpells + "\n" + windowLine("/w/1", {c}),
         std::nullopt, c + "/"},
        {"nothing changed", "window /w/2 " + bAsFileManagerSpells + "\n" + windowLine("/w/1", {c}), std::nullopt,
         c + "/"},
        {"b shown again: its window is raised, nothing changes",
         "window /w/2 " + bAsFileManagerSpells + "\n" + windowLine("/w/1", {c}), fileUri(b), b + "/"},
        {"still b", "window /w/2 " + bAsFileManagerSpells + "\n" + windowLine("/w/1", {c}), std::nullopt, b + "/"},
        {"c shown, the windows right after it as the file manager spells them: nothing changed since",
         "window /w/2 " + bAsFileManagerSpells + "\n" + windowLine("/w/1", {c}), fileUri(c), c + "/",
         std::vector<FileManagerWindow>{{"/w/2", {bAsFileManagerSpells}}, {"/w/1", {fileUri(c)}}}},
        {"b's window closed", windowLine("/w/1", {c}), std::nullopt, c + "/"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        fake.control(step.control);
        if (step.justShown) {
            const auto show = shown.noteShown(*step.justShown);
            if (step.windowsAfterShow) shown.noteWindowsAfterShow(show, *step.windowsAfterShow);
        }
        EXPECT_EQ(query.askFrontFolder(), (FrontFolderAnswer{step.text, false}));
    }
}

TEST_F(FrontFolderQueryOnBus, AnswersCallsFromSeveralThreadsAtOnce) {
    const auto a = folder("a");
    const auto b = folder("b");
    fake.control(windowLine("/w/2", {b}) + windowLine("/w/1", {a}));
    std::vector<std::vector<FrontFolderAnswer>> answers(6);
    {
        std::vector<std::jthread> threads;
        for (auto& answered : answers) {
            threads.emplace_back([&] {
                for (int call = 0; call < 20; ++call) answered.push_back(query.askFrontFolder());
            });
        }
    }
    for (const auto& answered : answers) {
        for (const auto& answer : answered) EXPECT_EQ(answer, (FrontFolderAnswer{b + "/", false}));
    }
}

// The sockets this process has open: each connection to a bus is one.
std::size_t openSockets() {
    std::size_t sockets = 0;
    for (const auto& entry : std::filesystem::directory_iterator{"/proc/self/fd"}) {
        std::error_code ignored;
        if (std::filesystem::read_symlink(entry.path(), ignored).string().starts_with("socket:")) ++sockets;
    }
    return sockets;
}

TEST_F(FrontFolderQueryOnBus, KeepsOneConnectionForItsCallsAndClosesItWhenGone) {
    fake.control(windowLine("/w/1", {folder("a")}));
    const std::size_t before = openSockets();
    {
        FrontFolderQuery another{shown};
        for (int call = 0; call < 10; ++call) EXPECT_TRUE(another.askFrontFolder().folder.has_value());
        EXPECT_EQ(openSockets(), before + 1);
    }
    EXPECT_EQ(openSockets(), before);
}

TEST_F(FrontFolderQueryOnBus, TriesTheBusAddressesInTurn) {
    const auto a = folder("a");
    fake.control(windowLine("/w/1", {a}));
    const std::string unusable = "unix:path=" + root.path() + "/no-bus-here;tcp:host=localhost;";
    const test::ScopedVariable addresses{"DBUS_SESSION_BUS_ADDRESS", unusable + bus.address()};
    FrontFolderQuery another{shown};
    EXPECT_EQ(another.askFrontFolder().folder, a + "/");
}

// The program's queues, counting the work sent to a background thread.
class CountingDispatch final : public Dispatch {
public:
    void async(Work work) override { queues.async(std::move(work)); }
    void asyncAfter(double seconds, Work work) override { queues.asyncAfter(seconds, std::move(work)); }
    void asyncGlobal(QualityOfService qos, Work work) override {
        ++backgroundWork;
        queues.asyncGlobal(qos, [this, work = std::move(work)] {
            work();
            ++backgroundWorkDone;
        });
    }
    std::shared_ptr<RepeatingTimer> scheduledTimer(double interval, Work tick) override {
        return queues.scheduledTimer(interval, std::move(tick));
    }
    int backgroundWork = 0;
    std::atomic<int> backgroundWorkDone = 0;

private:
    GlibDispatch queues;
};

// The test's thread serves the default main context, as the program's main thread does.
class FrontFolderQueryOnMainLoop : public FrontFolderQueryOnBus {
protected:
    FrontFolderQueryOnMainLoop() { query.waitOnMainLoop(&waits, &dispatch); }
    ~FrontFolderQueryOnMainLoop() override { query.waitOnMainLoop(nullptr, nullptr); }

    // Asked as a tracking pass asks; answered on the main loop, or nothing within `limit`.
    std::optional<FrontFolderAnswer> askOnMainLoop(std::chrono::seconds limit = 10s) {
        std::optional<FrontFolderAnswer> answer;
        query.askFrontFolderOnMainLoop([&](const FrontFolderAnswer& given) { answer = given; });
        test::iterateUntil([&] { return answer.has_value(); }, limit);
        return answer;
    }

    // Passes until one answers `expected`, within `limit`: news that is on
    // its way may reach the loop after a pass or two. Between passes the
    // loop runs a while, as it does between ticks: news already taken in is
    // answered within the pass's own call, which runs no loop.
    bool answersInTheEnd(const FrontFolderAnswer& expected, std::chrono::seconds limit = 10s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (askOnMainLoop() == expected) return true;
            test::iterateUntil([] { return false; }, 10ms);
        }
        return false;
    }

    GlibMainLoopWaits waits;
    CountingDispatch dispatch;
};

TEST_F(FrontFolderQueryOnMainLoop, AsksNothingWhileNothingChangesOnceTheFileManagerHasAnnouncedAChange) {
    const auto a = folder("a");
    const auto b = folder("b");
    const auto c = folder("c");
    // Its first announcement made before the program follows it, so that it goes unheard.
    const auto first = fake.announced();
    fake.control("emits changes\n" + windowLine("/w/1", {a}));
    ASSERT_TRUE(waitFor([&] { return fake.announced() > first; }, 10s));
    EXPECT_TRUE(answersInTheEnd({a + "/", false}));
    // Not known to announce its changes: asked every pass until it has announced one.
    auto asked = fake.propertyQueriesSoFar(bus.address());
    for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(askOnMainLoop(), (FrontFolderAnswer{a + "/", false}));
    EXPECT_EQ(fake.propertyQueriesSoFar(bus.address()), asked + 3);

    const auto announced = fake.announced();
    fake.control("emits changes\n" + windowLine("/w/2", {b}) + windowLine("/w/1", {a}));
    ASSERT_TRUE(waitFor([&] { return fake.announced() > announced; }, 10s));
    EXPECT_TRUE(answersInTheEnd({b + "/", false}));
    // From now on a pass asks only on news: the change comes with its value.
    asked = fake.propertyQueriesSoFar(bus.address());
    for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(askOnMainLoop(), (FrontFolderAnswer{b + "/", false}));
    fake.control("emits changes\n" + windowLine("/w/2", {c}) + windowLine("/w/1", {a}));
    EXPECT_TRUE(answersInTheEnd({c + "/", false}));
    EXPECT_EQ(fake.propertyQueriesSoFar(bus.address()), asked);

    // A folder the program shows is news too: the file manager may only raise its window.
    shown.noteShown(fileUri(a));
    EXPECT_EQ(askOnMainLoop(), (FrontFolderAnswer{a + "/", false}));
    EXPECT_EQ(fake.propertyQueriesSoFar(bus.address()), asked + 1);
}

TEST_F(FrontFolderQueryOnMainLoop, TakesNoNewsForAnotherObjectOrFromAnotherConnection) {
    const auto a = folder("a");
    const auto b = folder("b");
    fake.control("emits changes\n" + windowLine("/w/1", {a}));
    // Passes enough for the changes to be followed.
    for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(askOnMainLoop(), (FrontFolderAnswer{a + "/", false}));
    const auto first = fake.announced();
    fake.control("emits changes\n" + windowLine("/w/2", {b}) + windowLine("/w/1", {a}));
    ASSERT_TRUE(waitFor([&] { return fake.announced() > first; }, 10s));
    EXPECT_TRUE(answersInTheEnd({b + "/", false}));
    // Its change taken in: from now on a pass asks only on news.
    const auto before = fake.propertyQueriesSoFar(bus.address());
    EXPECT_EQ(askOnMainLoop(), (FrontFolderAnswer{b + "/", false}));
    EXPECT_EQ(askOnMainLoop(), (FrontFolderAnswer{b + "/", false}));
    ASSERT_EQ(fake.propertyQueriesSoFar(bus.address()), before);
    const struct {
        const char* emits;
        const char* newWindow;
    } rows[] = {{"other-path", "/w/3"}, {"elsewhere", "/w/4"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.emits);
        const auto asked = fake.propertyQueriesSoFar(bus.address());
        const auto announced = fake.announced();
        fake.control(std::string{"emits "} + row.emits + "\n" + windowLine(row.newWindow, {a}) +
                     windowLine("/w/2", {b}) + windowLine("/w/1", {a}));
        ASSERT_TRUE(waitFor([&] { return fake.announced() > announced; }, 10s));
        // Neither its value taken nor a question asked for it.
        for (int pass = 0; pass < 3; ++pass) EXPECT_EQ(askOnMainLoop(), (FrontFolderAnswer{b + "/", false}));
        EXPECT_EQ(fake.propertyQueriesSoFar(bus.address()), asked);
    }
}

TEST_F(FrontFolderQueryOnMainLoop, AsksWithoutAThreadOnceItsConnectionIsSetUp) {
    const auto a = folder("a");
    const auto b = folder("b");
    fake.control(windowLine("/w/1", {a}));
    EXPECT_EQ(askOnMainLoop(), (FrontFolderAnswer{a + "/", false}));
    // The connection was set up on a background thread; from then on the main loop waits for it.
    EXPECT_EQ(dispatch.backgroundWork, 1);
    for (const auto& [control, expected] : {std::pair{windowLine("/w/1", {a}), a},
                                            {windowLine("/w/1", {b}), b},
                                            {windowLine("/w/2", {a}) + windowLine("/w/1", {b}), a}}) {
        fake.control(control);
        EXPECT_EQ(askOnMainLoop(), (FrontFolderAnswer{expected + "/", false}));
    }
    fake.control("answer deny\n");
    EXPECT_EQ(askOnMainLoop(), (FrontFolderAnswer{std::nullopt, true}));
    EXPECT_EQ(dispatch.backgroundWork, 1);

    // A second call while one is waiting goes to a background thread.
    fake.control(windowLine("/w/1", {b}));
    std::vector<FrontFolderAnswer> answers;
    for (int call = 0; call < 2; ++call) {
        query.askFrontFolderOnMainLoop([&](const FrontFolderAnswer& given) { answers.push_back(given); });
    }
    EXPECT_TRUE(test::iterateUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, std::vector<FrontFolderAnswer>(2, FrontFolderAnswer{b + "/", false}));
    EXPECT_EQ(dispatch.backgroundWork, 2);
}

// Two questions at once: the one asked first may be answered last, and
// must not put back the older state of the windows.
TEST_F(FrontFolderQueryOnMainLoop, AnOlderReplyReadLastLeavesTheNewerAnswer) {
    const auto a = folder("a");
    const auto b = folder("b");
    fake.control(windowLine("/w/1", {a}));
    ASSERT_EQ(askOnMainLoop(), (FrontFolderAnswer{a + "/", false}));
    const auto asked = fake.propertyQueriesSoFar(bus.address());
    std::vector<FrontFolderAnswer> answers;
    const auto record = [&](const FrontFolderAnswer& given) { answers.push_back(given); };
    // Asked on the loop: its reply, on a, waits unread while the loop does not run.
    query.askFrontFolderOnMainLoop(record);
    // Its reply sent: the fake answers in order, and has answered a call made after it.
    ASSERT_TRUE(waitFor([&] { return fake.propertyQueriesSoFar(bus.address()) > asked; }, 25s));
    fake.control(windowLine("/w/1", {b}));
    // Asked on a thread, while the first waits: answered on b, first.
    query.askFrontFolderOnMainLoop(record);
    ASSERT_TRUE(waitFor([&] { return dispatch.backgroundWorkDone == dispatch.backgroundWork; }, 25s));
    EXPECT_TRUE(test::iterateUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, std::vector<FrontFolderAnswer>(2, FrontFolderAnswer{b + "/", false}));
    EXPECT_EQ(askOnMainLoop(), (FrontFolderAnswer{b + "/", false}));
}

// A change announced before a full read's reply is older than the reply:
// taken in after it, it would put back a folder the window has left.
TEST_F(FrontFolderQueryOnMainLoop, AChangeAnnouncedBeforeAFullReadIsNotTakenAfterIt) {
    const auto a = folder("a");
    const auto b = folder("b");
    const auto c = folder("c");
    // Each state waited for until announced: the fake looks at its control
    // now and then, and a state it never saw is never announced.
    const auto initial = fake.announced();
    fake.control("emits changes\n" + windowLine("/w/1", {a}));
    ASSERT_TRUE(waitFor([&] { return fake.announced() > initial; }, 25s));
    EXPECT_TRUE(answersInTheEnd({a + "/", false}));
    const auto first = fake.announced();
    fake.control("emits changes\n" + windowLine("/w/1", {b}));
    ASSERT_TRUE(waitFor([&] { return fake.announced() > first; }, 25s));
    EXPECT_TRUE(answersInTheEnd({b + "/", false}));

    // Announced, then left without a word; the announcement waits unread
    // while the loop does not run, and a folder shown makes the pass read in full.
    const auto second = fake.announced();
    fake.control("emits changes\n" + windowLine("/w/1", {a}));
    ASSERT_TRUE(waitFor([&] { return fake.announced() > second; }, 25s));
    fake.control(windowLine("/w/1", {c}));
    shown.noteShown(fileUri(c));
    EXPECT_EQ(askOnMainLoop(), (FrontFolderAnswer{c + "/", false}));
    EXPECT_EQ(askOnMainLoop(), (FrontFolderAnswer{c + "/", false}));
}

// A connection the bus has closed is let go, not watched: its end of file
// would wake the loop at every turn.
TEST_F(FrontFolderQueryOnMainLoop, LetsGoOfAConnectionTheBusClosed) {
    fake.control(windowLine("/w/1", {folder("a")}));
    ASSERT_TRUE(askOnMainLoop().has_value());
    ASSERT_TRUE(askOnMainLoop().has_value());
    bus.stop();
    ASSERT_TRUE(g_main_context_pending(nullptr)) << "the connection's end of file";
    bool quiet = false;
    for (int turn = 0; turn < 100 && !quiet; ++turn) {
        g_main_context_iteration(nullptr, FALSE);
        quiet = !g_main_context_pending(nullptr);
    }
    EXPECT_TRUE(quiet);
    EXPECT_EQ(askOnMainLoop(), kNoFolder);
}

TEST_F(FrontFolderQueryOnMainLoop, AsksTheExtensionOnTheLoopOnceFound) {
    const auto a = folder("a");
    const auto b = folder("b");
    const auto windows = windowLine("/w/2", {a}) + windowLine("/w/1", {b});
    fake.control("answer extension\nemits changes\nfront-window /w/1\n" + windows);
    EXPECT_EQ(askOnMainLoop(), (FrontFolderAnswer{b + "/", false}));
    fake.control("answer extension\nemits changes\nfront-window /w/2\n" + windows);
    EXPECT_TRUE(answersInTheEnd({a + "/", false}));
    EXPECT_EQ(dispatch.backgroundWork, 1);
}

TEST_F(FrontFolderQueryOnMainLoop, AsksTheActivityManagerOnAThread) {
    const auto b = folder("b");
    // Its folder is checked on the file system and against the file manager's process, off the loop.
    fake.control("answer activity\nfocused " + fileUri(b) + "\n");
    for (int pass = 1; pass <= 3; ++pass) {
        EXPECT_EQ(askOnMainLoop(), (FrontFolderAnswer{b + "/", false}));
        EXPECT_EQ(dispatch.backgroundWork, pass);
    }
}

TEST_F(FrontFolderQueryOnMainLoop, EndsACallTheFileManagerDoesNotAnswerAndStartsAfresh) {
    const auto a = folder("a");
    fake.control(windowLine("/w/1", {a}));
    EXPECT_EQ(askOnMainLoop(), (FrontFolderAnswer{a + "/", false}));
    fake.control("answer hang\n");
    const auto asked = std::chrono::steady_clock::now();
    EXPECT_EQ(askOnMainLoop(), kNoFolder);
    EXPECT_GE(std::chrono::steady_clock::now() - asked, kFileManagerCallTimeout);
    fake.control(windowLine("/w/1", {a}));
    // That connection is out of step and gone: a new one is set up, then waited for on the loop again.
    EXPECT_EQ(askOnMainLoop(), (FrontFolderAnswer{a + "/", false}));
    EXPECT_EQ(askOnMainLoop(), (FrontFolderAnswer{a + "/", false}));
    EXPECT_EQ(dispatch.backgroundWork, 2);
}

TEST_F(FrontFolderQueryOnMainLoop, ACallEndedWithTheLoopIsNeverAnswered) {
    fake.control(windowLine("/w/1", {folder("a")}));
    ASSERT_TRUE(askOnMainLoop().has_value());
    fake.control("answer hang\n");
    bool answered = false;
    query.askFrontFolderOnMainLoop([&](const FrontFolderAnswer&) { answered = true; });
    query.waitOnMainLoop(nullptr, nullptr);
    EXPECT_FALSE(test::iterateUntil([&] { return answered; }, kFileManagerCallTimeout + 1s));
}

TEST(FrontFolderQueryWithoutBus, ReportsTheFileManagerAsNotRunning) {
    const test::TemporaryDirectory runtime;
    const test::ScopedVariable runtimeDirectory{"XDG_RUNTIME_DIR", runtime.path()};
    const test::ScopedVariable none{"DBUS_SESSION_BUS_ADDRESS", nullptr};
    ShownFolders shown;
    FrontFolderQuery query{shown};
    EXPECT_EQ(query.askFrontFolder(), kNoFolder);
}

}  // namespace
}  // namespace tvl::e2e
