#include <gio/gio.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "e2e/bus_client.hpp"
#include "e2e/child_process.hpp"
#include "e2e/desktop_programs.hpp"
#include "e2e/environment.hpp"
#include "e2e/location_typing.hpp"
#include "e2e/session_bus.hpp"
#include "e2e/wait.hpp"
#include "e2e/window_search.hpp"
#include "e2e/xvfb_display.hpp"
#include "glib_session/glib_ref.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {
namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr const char* kWindowsPath = "/io/github/tovelin/Tovelin/FileManagerWindows";
constexpr const char* kWindowsInterface = "io.github.tovelin.Tovelin.FileManagerWindows1";
constexpr const char* kOtherProgramTitle = "Another program";

struct FileManager {
    const char* name;
    const char* program;
    const char* windowClass;
    const char* module;  // empty where its development files were missing at build time
};

void PrintTo(const FileManager& fileManager, std::ostream* out) { *out << fileManager.name; }

// What the extension publishes: each window's locations, and the front window.
struct Published {
    std::map<std::string, std::vector<std::string>> windows;
    std::string front;

    std::string frontFolder() const {
        const auto window = windows.find(front);
        return window == windows.end() || window->second.empty() ? "" : window->second.front();
    }
};

// Owns the program's bus name, as Tovelin would, so the extension announces
// its changes, and records what each PropertiesChanged carried.
class Listener {
public:
    explicit Listener(const std::string& address)
        : context{g_main_context_new()},
          connection{GlibRef<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
              address.c_str(),
              static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
              nullptr, nullptr, nullptr))} {
        if (!connection) return;
        // Callbacks run on this context, which only `heard` runs.
        g_main_context_push_thread_default(context);
        subscription = g_dbus_connection_signal_subscribe(
            connection.get(), nullptr, "org.freedesktop.DBus.Properties", "PropertiesChanged", kWindowsPath,
            kWindowsInterface, G_DBUS_SIGNAL_FLAGS_NONE,
            [](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               gpointer user_data) {
                static_cast<Listener*>(user_data)->changes.emplace_back(
                    GlibString{g_variant_print(parameters, FALSE)}.get());
            },
            this, nullptr);
        g_main_context_pop_thread_default(context);
        const auto reply = GlibRef<GVariant>::adopt(
            g_dbus_connection_call_sync(connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                        "org.freedesktop.DBus", "RequestName", g_variant_new("(su)", kProgramName, 4u),
                                        G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
        guint32 result = 0;
        if (reply) g_variant_get(reply.get(), "(u)", &result);
        owns = result == 1;
    }
    ~Listener() {
        if (subscription != 0) g_dbus_connection_signal_unsubscribe(connection.get(), subscription);
        connection = {};
        while (g_main_context_iteration(context, FALSE)) {}
        g_main_context_unref(context);
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    bool ready() const { return owns; }
    // Whether a change carrying `text` has arrived.
    bool heard(const std::string& text) {
        while (g_main_context_iteration(context, FALSE)) {}
        for (const auto& change : changes) {
            if (change.find(text) != std::string::npos) return true;
        }
        return false;
    }

private:
    GMainContext* context;
    GlibRef<GDBusConnection> connection;
    guint subscription = 0;
    bool owns = false;
    std::vector<std::string> changes;
};

// The real file manager with our extension loaded, on a private bus under
// Xvfb and openbox, driven by key strokes as its user would.
class FileManagerExtension : public ::testing::TestWithParam<FileManager> {
protected:
    void SetUp() override {
        if (std::string{GetParam().module}.empty()) {
            GTEST_SKIP() << "the " << GetParam().name
                         << " extension was not built (its development package is missing)";
        }
        for (const auto& [program, package] :
             {std::pair{GetParam().program, GetParam().program}, std::pair{"Xvfb", "xvfb"},
              std::pair{"xdotool", "xdotool"}, std::pair{"openbox", "openbox"}}) {
            if (!isInstalled(program))
                GTEST_SKIP() << program << " is not installed (Debian package " << package << ")";
        }
        for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta", "Echo"})
            std::filesystem::create_directories(root / name);
        std::vector<std::string> command;
        if (GetParam().program == std::string{"nemo"}) {
            // Nemo reads extensions from its compiled-in folder only: the test
            // lays its own over that folder, in a mount namespace of Nemo's own.
            if (geteuid() != 0 || !isInstalled("unshare"))
                GTEST_SKIP() << "overlaying Nemo's extension folder needs root and unshare (util-linux)";
            const std::filesystem::path folder{TOVELIN_NEMO_EXTENSION_DIR};
            std::filesystem::create_directories(root / "overlay/upper" / folder.filename());
            std::filesystem::create_directories(root / "overlay/work");
            std::filesystem::copy_file(GetParam().module, root / "overlay/upper" / folder.filename() /
                                                              std::filesystem::path{GetParam().module}.filename());
            const std::string mount = "mount -t overlay overlay -o lowerdir=" + folder.parent_path().string() +
                                      ",upperdir=" + (root / "overlay/upper") + ",workdir=" + (root / "overlay/work") +
                                      " " + folder.parent_path().string();
            const auto probe = runToEnd({.arguments = {"unshare", "-m", "--propagation", "private", "sh", "-c", mount},
                                         .environment = environment(),
                                         .passAsFd3 = -1},
                                        10s);
            if (probe.status != 0) GTEST_SKIP() << "no overlay over Nemo's extension folder here: " << probe.err;
            command = {"unshare",     "-m", "--propagation", "private", "sh", "-c", mount + " && exec nemo \"$0\"",
                       root / "Alpha"};
        } else {
            command = {"caja", "--no-desktop", root / "Alpha"};
        }

        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
        ASSERT_TRUE(client.connected());
        listener = std::make_unique<Listener>(bus.address());
        ASSERT_TRUE(listener->ready());
        display = std::make_unique<XvfbDisplay>();
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start: " << display->errors();
        windowManager = start({"openbox"});
        fileManager = start(command);
        ASSERT_TRUE(waitFor([&] { return client.hasOwner(kFileManagerName); }, 30s)) << fileManager->standardError();
        owner = client.nameOwner(kFileManagerName);
    }

    Environment environment() const {
        auto environment = Environment::isolated(root.path())
                               .set("DBUS_SESSION_BUS_ADDRESS", bus.address())
                               .set("GDK_BACKEND", "x11")
                               .set("GTK_A11Y", "none")
                               .set("NO_AT_BRIDGE", "1")
                               .set("GSETTINGS_BACKEND", "memory")
                               .set("TVL_DATA_DIR", root / "data");
        if (display) environment.set("DISPLAY", display->name());
        if (GetParam().program == std::string{"caja"})
            environment.set("CAJA_EXTENSION_DIRS", std::filesystem::path{GetParam().module}.parent_path());
        return environment;
    }

    std::unique_ptr<ChildProcess> start(std::vector<std::string> arguments) const {
        return std::make_unique<ChildProcess>(
            ChildProcess::Options{.arguments = std::move(arguments), .environment = environment(), .passAsFd3 = -1});
    }

    Finished xdotool(std::vector<std::string> arguments) const {
        arguments.insert(arguments.begin(), "xdotool");
        return runToEnd({.arguments = std::move(arguments), .environment = environment(), .passAsFd3 = -1}, 10s);
    }

    // The file manager's windows on screen (its own hidden leader window left out).
    std::vector<std::string> windows() const {
        return managedWindowsFound(environment(), {"--onlyvisible", "--class", GetParam().windowClass});
    }
    std::string activeWindowName() const {
        // Read where the window manager says it: _NET_ACTIVE_WINDOW.
        const auto lines = linesOf(xdotool({"getactivewindow", "getwindowname"}).out);
        return lines.empty() ? "" : lines.front();
    }

    // The window titled `name...` is the active one and has the keyboard focus, so keys go to it.
    bool inFront(const std::string& name) const {
        const auto active = activeWindowName();
        return active.rfind(name, 0) == 0 && focusedWindowName() == active;
    }

    std::string focusedWindowName() const {
        const auto lines = linesOf(xdotool({"getwindowfocus", "getwindowname"}).out);
        return lines.empty() ? "" : lines.front();
    }

    Published published() {
        Published result;
        const auto reply = client.callMethod(owner, kWindowsPath, "org.freedesktop.DBus.Properties", "GetAll",
                                             g_variant_new("(s)", kWindowsInterface), G_VARIANT_TYPE("(a{sv})"));
        if (!reply) return result;
        GVariant* properties = g_variant_get_child_value(reply.get(), 0);
        GVariant* windowsValue =
            g_variant_lookup_value(properties, "OpenWindowsWithLocations", G_VARIANT_TYPE("a{sas}"));
        GVariant* frontValue = g_variant_lookup_value(properties, "FrontWindow", G_VARIANT_TYPE_STRING);
        if (frontValue != nullptr) result.front = g_variant_get_string(frontValue, nullptr);
        if (windowsValue != nullptr) {
            GVariantIter iter;
            g_variant_iter_init(&iter, windowsValue);
            const char* key = nullptr;
            GVariantIter* locations = nullptr;
            while (g_variant_iter_next(&iter, "{&sas}", &key, &locations)) {
                auto& list = result.windows[key];
                const char* location = nullptr;
                while (g_variant_iter_next(locations, "&s", &location)) list.emplace_back(location);
                g_variant_iter_free(locations);
            }
        }
        for (GVariant* value : {windowsValue, frontValue, properties}) {
            if (value != nullptr) g_variant_unref(value);
        }
        return result;
    }

    // Waits until the front window shows `name` and, unless it is the first
    // folder (shown before the extension heard of a listener), a change saying so was heard.
    ::testing::AssertionResult frontShows(const std::string& name, bool announced = true) {
        const std::string uri = fileUri(root / name);
        const auto done = [&] {
            return published().frontFolder() == uri && (!announced || (listener && listener->heard("'" + uri + "'")));
        };
        if (waitFor(done, 20s)) {
            return ::testing::AssertionSuccess();
        }
        const auto state = published();
        auto failure = ::testing::AssertionFailure() << "front " << state.front << " showing " << state.frontFolder()
                                                     << ", not " << uri << (announced ? " (or not announced)" : "");
        return failure;
    }

    // Types the folder's path into the active window, until the front window shows it.
    void navigate(const std::string& name) {
        typeLocation(
            environment(), root / name, [&] { return published().frontFolder() == fileUri(root / name); }, 10s);
    }

    // Tovelin's last-folder file, as it is now.
    std::optional<std::string> saved() const {
        const std::string file = root / "data/last-folder.txt";
        if (!std::filesystem::exists(file)) return std::nullopt;
        return readFile(file);
    }

    bool remembers(const std::string& name) const {
        return waitFor([&] { return saved() == root / name + "/\n"; }, 20s);
    }

    // A return (the program activated again) while another program is in
    // front: the window on `name` comes forward, with the focus, and the file
    // manager still has `windowCount` windows. Activated again each second
    // until then: a trigger within 0.9 s of the last is dropped.
    bool returnsTo(const std::string& name, std::size_t windowCount) {
        if (!activate(kOtherProgramTitle)) return false;
        auto lastTrigger = std::chrono::steady_clock::now() - 1s;
        const bool forward = waitFor(
            [&] {
                if (std::chrono::steady_clock::now() - lastTrigger >= 1s) {
                    client.activate();
                    lastTrigger = std::chrono::steady_clock::now();
                }
                return inFront(name);
            },
            15s);
        return forward && windows().size() == windowCount;
    }

    // Brings the window titled `name` forward through the window manager, as a click would.
    bool activate(const std::string& name) const {
        return waitFor(
            [&] {
                return xdotool({"search", "--onlyvisible", "--name", "^" + name, "windowactivate", "--sync"}).status ==
                           0 &&
                       inFront(name);
            },
            10s);
    }

    // A second window through the file manager's own shortcut, sent once to
    // the window with the focus: a loaded file manager may take half a
    // minute over it, and a key sent again would then make a third window.
    // The user then works in the new window: one that the window manager
    // placed without the focus is clicked, as the user would.
    ::testing::AssertionResult openSecondWindow(const std::string& from) {
        if (!activate(from)) return ::testing::AssertionFailure() << "no window " << from << " to send ctrl+n to";
        const auto before = windows();
        xdotool({"key", "--clearmodifiers", "ctrl+n"});
        if (!waitFor([&] { return windows().size() == 2; }, 40s))
            return ::testing::AssertionFailure() << windows().size() << " windows after ctrl+n";
        for (const auto& window : windows()) {
            if (std::find(before.begin(), before.end(), window) != before.end()) continue;
            const bool focused = waitFor(
                [&] {
                    return xdotool({"windowactivate", "--sync", window}).status == 0 &&
                           focusedWindowName() == activeWindowName() &&
                           linesOf(xdotool({"getactivewindow"}).out) == std::vector<std::string>{window};
                },
                10s);
            if (!focused) return ::testing::AssertionFailure() << "the new window never had the focus";
        }
        return ::testing::AssertionSuccess();
    }

    // The published front window is a second one, with a folder, once the
    // file manager has two windows.
    ::testing::AssertionResult frontIsANewWindow(const std::string& first) {
        if (waitFor(
                [&] {
                    const auto state = published();
                    return windows().size() == 2 && state.front != first && !state.frontFolder().empty();
                },
                20s))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << windows().size() << " windows, front " << published().front << " on " << published().frontFolder()
               << ", active " << activeWindowName() << ", focused " << focusedWindowName();
    }

    bool presentFolder(const std::string& name) {
        const auto reply =
            client.callMethod(owner, kWindowsPath, kWindowsInterface, "PresentFolder",
                              g_variant_new("(ss)", fileUri(root / name).c_str(), ""), G_VARIANT_TYPE("(b)"));
        gboolean presented = FALSE;
        if (reply) g_variant_get(reply.get(), "(b)", &presented);
        return presented != FALSE;
    }

    test::TemporaryDirectory root;
    SessionBus bus;
    BusClient client{bus.address()};
    // Owns Tovelin's name in its place, so the extension announces its changes.
    std::unique_ptr<Listener> listener;
    std::unique_ptr<XvfbDisplay> display;
    std::unique_ptr<ChildProcess> windowManager;
    std::unique_ptr<ChildProcess> fileManager;
    std::string owner;
};

TEST_P(FileManagerExtension, PublishesTheFrontWindowsFolderAndPresentsTheWindowShowingOne) {
    ASSERT_TRUE(frontShows("Alpha", false)) << fileManager->standardError();
    const std::string first = published().front;
    ASSERT_EQ(windows().size(), 1U);

    navigate("Bravo");
    ASSERT_TRUE(frontShows("Bravo"));
    EXPECT_EQ(published().front, first);

    // A second window, taken elsewhere.
    ASSERT_TRUE(openSecondWindow("Bravo"));
    ASSERT_TRUE(frontIsANewWindow(first));
    const std::string second = published().front;
    navigate("Charlie");
    ASSERT_TRUE(frontShows("Charlie"));
    EXPECT_EQ(published().windows.size(), 2U);

    // Back to the first window.
    ASSERT_TRUE(activate("Bravo"));
    ASSERT_TRUE(frontShows("Bravo"));
    EXPECT_EQ(published().front, first);

    // A tab in it, then back to the first tab, which still shows its folder.
    xdotool({"key", "--clearmodifiers", "ctrl+t"});
    // The new tab shows the same folder; keys typed before it is there would go to the first.
    ASSERT_TRUE(waitFor([&] { return published().windows[first].size() == 2; }, 20s));
    navigate("Delta");
    ASSERT_TRUE(frontShows("Delta"));
    xdotool({"key", "--clearmodifiers", "ctrl+Page_Up"});
    ASSERT_TRUE(frontShows("Bravo"));
    EXPECT_EQ(published().windows[first], (std::vector<std::string>{fileUri(root / "Bravo"), fileUri(root / "Delta")}));
    EXPECT_EQ(published().front, first);

    // The window showing a folder comes forward, and no window is added.
    ASSERT_TRUE(presentFolder("Charlie"));
    EXPECT_TRUE(waitFor([&] { return inFront("Charlie"); }, 10s)) << activeWindowName();
    EXPECT_TRUE(waitFor([&] { return published().front == second; }, 10s));
    EXPECT_FALSE(presentFolder("Echo")) << "no window shows it";
    EXPECT_EQ(windows().size(), 2U);

    // A window that closes leaves the list.
    xdotool({"key", "--clearmodifiers", "ctrl+w"});
    EXPECT_TRUE(waitFor([&] { return published().windows.size() == 1 && !published().windows.contains(second); }, 20s));
}

// The real program with the file manager: it follows the front window's
// folder through the extension, and a return brings the window showing the
// remembered folder forward instead of adding one.
TEST_P(FileManagerExtension, TovelinFollowsTheFrontWindowAndReturnsToItsWindow) {
    if (!isInstalled("gjs"))
        GTEST_SKIP() << "gjs is not installed (Debian package gjs): no other program to be in front";
    ASSERT_TRUE(frontShows("Alpha", false)) << fileManager->standardError();
    const std::string first = published().front;
    const auto otherProgram = startOtherProgram(root.path(), kOtherProgramTitle, environment());
    ASSERT_TRUE(activate(kOtherProgramTitle)) << otherProgram->standardError();
    ASSERT_TRUE(activate("Alpha"));
    // The real program owns its name now.
    listener.reset();
    ChildProcess tovelin{{.arguments = {TOVELIN_PROGRAM_PATH}, .environment = environment(), .passAsFd3 = -1}};
    ASSERT_TRUE(remembers("Alpha")) << tovelin.standardError();
    EXPECT_EQ(windows().size(), 1U) << "the window on the front folder was brought forward";

    navigate("Bravo");
    ASSERT_TRUE(remembers("Bravo"));
    EXPECT_TRUE(returnsTo("Bravo", 1));

    ASSERT_TRUE(openSecondWindow("Bravo"));
    ASSERT_TRUE(frontIsANewWindow(first));
    navigate("Charlie");
    ASSERT_TRUE(remembers("Charlie"));
    EXPECT_TRUE(returnsTo("Charlie", 2));

    // The user goes back to the first window, then to a new tab in it.
    ASSERT_TRUE(activate("Bravo"));
    ASSERT_TRUE(remembers("Bravo"));
    EXPECT_TRUE(returnsTo("Bravo", 2));
    xdotool({"key", "--clearmodifiers", "ctrl+t"});
    ASSERT_TRUE(waitFor([&] { return published().windows[first].size() == 2; }, 20s));
    navigate("Delta");
    ASSERT_TRUE(remembers("Delta"));
    EXPECT_TRUE(returnsTo("Delta", 2));
    // Back to the first tab and on to the second again: a switch alone is followed.
    xdotool({"key", "--clearmodifiers", "ctrl+Page_Up"});
    ASSERT_TRUE(remembers("Bravo"));
    xdotool({"key", "--clearmodifiers", "ctrl+Page_Down"});
    ASSERT_TRUE(remembers("Delta"));

    // Tovelin stopped, the other program in front: the next start returns to
    // the remembered folder by bringing its window forward.
    tovelin.terminate(5s);
    EXPECT_EQ(tovelin.standardOutput(), "");
    ASSERT_TRUE(activate(kOtherProgramTitle));
    ChildProcess again{{.arguments = {TOVELIN_PROGRAM_PATH}, .environment = environment(), .passAsFd3 = -1}};
    EXPECT_TRUE(waitFor([&] { return inFront("Delta"); }, 20s)) << activeWindowName();
    EXPECT_EQ(windows().size(), 2U);

    // New File Manager Window: exactly one more.
    ASSERT_TRUE(waitFor([&] { return client.activateAction("new-window"); }, 10s));
    EXPECT_TRUE(waitFor([&] { return windows().size() == 3; }, 20s));
    EXPECT_EQ(windows().size(), 3U);
    again.terminate(5s);
    EXPECT_EQ(again.standardOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(FileManagers, FileManagerExtension,
                         ::testing::Values(FileManager{"Caja", "caja", "caja", TOVELIN_CAJA_EXTENSION_PATH},
                                           FileManager{"Nemo", "nemo", "nemo", TOVELIN_NEMO_EXTENSION_PATH}),
                         [](const auto& instance) { return std::string{instance.param.name}; });

}  // namespace
}  // namespace tvl::e2e
