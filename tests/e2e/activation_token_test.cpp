#include <gtest/gtest.h>

#include <gio/gio.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/bus_client.hpp"
#include "e2e/child_process.hpp"
#include "e2e/environment.hpp"
#include "e2e/fake_file_manager_process.hpp"
#include "e2e/fake_status_notifier_watcher_process.hpp"
#include "e2e/programs.hpp"
#include "e2e/session_bus.hpp"
#include "e2e/tovelin_fixture.hpp"
#include "e2e/wait.hpp"
#include "glib_session/glib_ref.hpp"

namespace tvl::e2e {
namespace {

// Longer than the program waits for any one call to the file manager.
constexpr auto kShowTimeOut = 5000ms;
constexpr auto kPastShowTimeOut = 6500ms;

// The calls of the triggers under test, over the test's own connection.
class RawBus {
public:
    explicit RawBus(const std::string& address) : client{address} {}

    bool call(const std::string& name, const char* path, const char* interface, const char* method,
              GVariant* parameters) {
        return static_cast<bool>(client.callMethod(name, path, interface, method, parameters));
    }

    static GVariant* platformData(const char* key, const std::string& token) {
        GVariantBuilder data;
        g_variant_builder_init(&data, G_VARIANT_TYPE_VARDICT);
        if (key != nullptr) g_variant_builder_add(&data, "{sv}", key, g_variant_new_string(token.c_str()));
        return g_variant_builder_end(&data);
    }
    bool activate(const char* key, const std::string& token) {
        return call(kProgramName, kProgramPath, "org.freedesktop.Application", "Activate",
                    g_variant_new("(@a{sv})", platformData(key, token)));
    }
    bool activateAction(const char* action, const char* key, const std::string& token) {
        return call(kProgramName, kProgramPath, "org.freedesktop.Application", "ActivateAction",
                    g_variant_new("(s@av@a{sv})", action, g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0),
                                  platformData(key, token)));
    }
    // The tray host's two calls for one click.
    bool clickTray(const std::string& owner, const std::string& token, const char* method = "Activate") {
        return provideToken(owner, token) && clickTrayItem(owner, method);
    }
    bool provideToken(const std::string& owner, const std::string& token) {
        return call(owner, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ProvideXdgActivationToken",
                    g_variant_new("(s)", token.c_str()));
    }
    bool clickTrayItem(const std::string& owner, const char* method = "Activate") {
        return call(owner, "/StatusNotifierItem", "org.kde.StatusNotifierItem", method, g_variant_new("(ii)", 0, 0));
    }
    bool ping(const std::string& name) { return call(name, "/", "org.freedesktop.DBus.Peer", "Ping", nullptr); }
    bool setActivationEnvironment(const Environment& environment) {
        return client.setActivationEnvironment(environment);
    }

private:
    BusClient client;
};

class TokensToTheFileManager : public TovelinFixture {
protected:
    // Said since the file manager's output had `from` bytes.
    bool waitForSaid(const std::string& line, std::size_t from = 0) {
        return waitFor(
            [&] {
                const auto said = "\n" + fake.process().standardOutput();
                return said.find("\n" + line + "\n", from) != std::string::npos;
            },
            10s);
    }
    // A tray host of its own: a connection other than `raw`'s.
    bool trayPanel(const std::string& owner, std::vector<std::string> command) {
        const auto run = runTrayPanel(bus, root.path(), owner, std::move(command));
        EXPECT_EQ(run.err, "");
        return run.status == std::optional{0};
    }
    RawBus raw{bus.address()};
};

TEST_F(TokensToTheFileManager, EachTriggerHandsItsTokenToTheFileManagerWithTheFolder) {
    remember(folder("remembered"));
    start(environment().set("DESKTOP_STARTUP_ID", "start_TIME1"));
    ASSERT_TRUE(waitForSaid("Open startup=start_TIME1 token=start_TIME1")) << fake.process().standardOutput();
    const auto owner = client.nameOwner(kProgramName);
    ASSERT_FALSE(owner.empty());

    struct Row {
        const char* name;
        std::function<bool()> trigger;
        std::string said;
    };
    const Row rows[] = {
        {"Activate with a startup id", [&] { return raw.activate("desktop-startup-id", "dock_TIME2"); },
         "Open startup=dock_TIME2 token=dock_TIME2"},
        {"Activate with a Wayland token", [&] { return raw.activate("activation-token", "wayland-3"); },
         "Open startup=wayland-3 token=wayland-3"},
        {"Open Last Folder", [&] { return raw.activateAction("open-last", "activation-token", "menu-4"); },
         "Open startup=menu-4 token=menu-4"},
        {"New File Manager Window: the file manager's own action",
         [&] { return raw.activateAction("new-window", "desktop-startup-id", "menu-5"); },
         "ActivateAction new-window startup=menu-5 token=menu-5"},
        {"the tray's click, with the token the host provided", [&] { return raw.clickTray(owner, "tray-6"); },
         "Open startup=tray-6 token=tray-6"},
        {"the tray's middle click, with the token the host provided",
         [&] { return raw.clickTray(owner, "middle-6", "SecondaryActivate"); }, "Open startup=middle-6 token=middle-6"},
        {"the tray menu's click, with the token the same host provided",
         [&] {
             return trayPanel(owner, {"--token", "menu-6", "click", "Open Last Folder"});
         },
         "Open startup=menu-6 token=menu-6"},
        {"another peer's click on the tray, which takes no token the host provided",
         [&] { return raw.provideToken(owner, "host-6") && trayPanel(owner, {"activate"}); }, "Open startup= token="},
        {"another peer's click on the tray menu, the same",
         [&] {
             return raw.provideToken(owner, "host-7") && trayPanel(owner, {"click", "Open Last Folder"});
         },
         "Open startup= token="},
        {"a second start, with its environment's token",
         [&] {
             return runToEnd({.arguments = {kTovelinProgram},
                              .environment = environment().set("XDG_ACTIVATION_TOKEN", "second-7"),
                              .passAsFd3 = -1},
                             20s)
                        .status == std::optional{0};
         },
         "Open startup=second-7 token=second-7"},
        {"a file manager without the application interface: ShowFolders with the token",
         [&] {
             fake.control("application absent\n");
             return raw.activate("desktop-startup-id", "fallback-8");
         },
         "ShowFolders startup=fallback-8"},
        {"a trigger without a token: none invented", [&] { return raw.activate(nullptr, ""); }, "ShowFolders startup="},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::this_thread::sleep_for(kPastDebounce);
        const auto before = fake.process().standardOutput().size();
        ASSERT_TRUE(row.trigger());
        EXPECT_TRUE(waitForSaid(row.said, before)) << fake.process().standardOutput();
    }
}

TEST_F(TokensToTheFileManager, ATokenThatOpensNothingEndsItsStartupFeedbackAtOnce) {
    const std::string socket = environment().value("XDG_RUNTIME_DIR") + "/wayland-tvl";
    const std::string completed = root / "completed";
    ChildProcess compositor{{.arguments = {kFakeWaylandCompositorProgram, socket, completed},
                             .environment = Environment::isolated(root.path()),
                             .passAsFd3 = -1}};
    ASSERT_TRUE(waitFor([&] { return compositor.standardOutput() == "ready\n"; }, 10s)) << compositor.standardError();
    remember(folder("remembered"));
    start(environment().set("WAYLAND_DISPLAY", "wayland-tvl"));
    ASSERT_TRUE(waitForSaid("Open startup= token="));
    std::this_thread::sleep_for(kPastDebounce);

    ASSERT_TRUE(raw.activate("activation-token", "used-1"));
    // Within the debounce: dropped, and its token with it.
    ASSERT_TRUE(raw.activate("activation-token", "debounced-2"));
    ASSERT_TRUE(waitForSaid("Open startup=used-1 token=used-1"));
    EXPECT_TRUE(
        waitFor([&] { return std::filesystem::exists(completed) && readFile(completed) == "debounced-2\n"; }, 10s));
    // The tray host's token for a click that opens only the host's own menu.
    const auto owner = client.nameOwner(kProgramName);
    ASSERT_TRUE(raw.call(owner, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ProvideXdgActivationToken",
                         g_variant_new("(s)", "menu-3")));
    ASSERT_TRUE(raw.call(owner, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "ContextMenu",
                         g_variant_new("(ii)", 0, 0)));
    EXPECT_TRUE(waitFor([&] { return readFile(completed) == "debounced-2\nmenu-3\n"; }, 10s));
    // The token the file manager was given is the file manager's to use.
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(readFile(completed), "debounced-2\nmenu-3\n");
}

// A folder handler of the test's own, which writes what it was given beside itself.
void installFolderHandler(const Environment& environment, const std::string& record) {
    const std::string home = environment.value("HOME");
    const std::string script = home + "/handler";
    std::filesystem::create_directories(home + "/.local/share/applications");
    std::filesystem::create_directories(home + "/.config");
    std::ofstream{script} << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> " << record << "\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    std::ofstream{home + "/.local/share/applications/tvl-folder-handler.desktop"}
        << "[Desktop Entry]\nType=Application\nName=Folder handler\nExec=" << script
        << " %u\nMimeType=inode/directory;\nNoDisplay=true\n";
    std::ofstream{home + "/.config/mimeapps.list"}
        << "[Default Applications]\ninode/directory=tvl-folder-handler.desktop\n";
}

TEST_F(TokensToTheFileManager, ASilentFileManagerAndABurstOfShowsNeverWedgeTheProgram) {
    const std::string handled = root / "handled";
    installFolderHandler(environment(), handled);
    const auto remembered = folder("remembered");
    remember(remembered);
    fake.control("show-folders hang\n");
    const auto started = std::chrono::steady_clock::now();
    auto& tovelin = start();
    ASSERT_TRUE(waitForSaid("Open startup= token=")) << tovelin.standardError();

    for (int burst = 0; burst < 100; ++burst) {
        ASSERT_TRUE(client.activateAction("new-window")) << "the program answers each at once";
        ASSERT_TRUE(client.activateAction("open-last"));
        client.activate();
    }
    // On a machine slow enough that the burst outlasts a show's time-out, a
    // show timed out makes room for one more of its kind.
    const auto mostOfEach = 1U + static_cast<std::size_t>((std::chrono::steady_clock::now() - started) / kShowTimeOut);
    const auto owner = client.nameOwner(kProgramName);
    EXPECT_TRUE(raw.ping(owner));
    std::this_thread::sleep_for(kPastShowTimeOut);

    EXPECT_TRUE(raw.ping(owner)) << "still answering once every show has timed out";
    EXPECT_FALSE(std::filesystem::exists(handled)) << "the default handler ran after a time-out";
    const auto& said = fake.process().standardOutput();
    // One show of each in flight; the rest merged into it.
    EXPECT_EQ(fake.process().standardOutput().find("ShowFolders"), std::string::npos) << said;
    std::size_t opens = 0;
    for (std::size_t at = said.find("Open "); at != std::string::npos; at = said.find("Open ", at + 1)) ++opens;
    EXPECT_GE(opens, 1U) << said;
    EXPECT_LE(opens, mostOfEach) << said;
    std::size_t newWindows = 0;
    for (std::size_t at = said.find("ActivateAction new-window"); at != std::string::npos;
         at = said.find("ActivateAction new-window", at + 1)) {
        ++newWindows;
    }
    EXPECT_GE(newWindows, 1U) << said;
    EXPECT_LE(newWindows, mostOfEach) << said;
    EXPECT_EQ(tovelin.terminate(5s), std::optional{0});
}

// The program as the desktop starts it: by D-Bus activation through its
// service file, for the one request that started it.
class DbusActivatedStart : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(services);
        std::ofstream{services + "/io.github.tovelin.Tovelin.service"}
            << "[D-BUS Service]\nName=io.github.tovelin.Tovelin\nExec=" << kTovelinProgram
            << " --gapplication-service\n";
        ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
        ASSERT_TRUE(fake.ready()) << fake.process().standardError();
        ASSERT_TRUE(raw.setActivationEnvironment(environment()));
        std::filesystem::create_directories(root / "data");
        std::filesystem::create_directories(remembered);
        std::ofstream{root / "data/last-folder.txt"} << remembered << "\n";
    }
    void TearDown() override {
        if (client.hasOwner(kProgramName)) client.activateAction("quit");
        EXPECT_TRUE(waitFor([&] { return !client.hasOwner(kProgramName); }, 10s));
    }

    Environment environment() const {
        return Environment::isolated(root.path())
            .set("DBUS_SESSION_BUS_ADDRESS", bus.address())
            .set("TVL_DATA_DIR", root / "data");
    }
    Finished run(std::vector<std::string> arguments) {
        return runToEnd({.arguments = std::move(arguments), .environment = environment(), .passAsFd3 = -1}, 30s);
    }

    test::TemporaryDirectory root;
    const std::string services = root / "services";
    const std::string remembered = root / "remembered";
    SessionBus bus{services};
    FakeFileManagerProcess fake{bus, "show-folders records\n", Environment::isolated(root.path()).value("HOME")};
    BusClient client{bus.address()};
    // A tray host of its own: a connection other than `raw`'s.
    bool trayPanel(const std::string& owner, std::vector<std::string> command) {
        const auto run = runTrayPanel(bus, root.path(), owner, std::move(command));
        EXPECT_EQ(run.err, "");
        return run.status == std::optional{0};
    }
    RawBus raw{bus.address()};
};

TEST_F(DbusActivatedStart, ARequestOnAStoppedProgramOpensExactlyOneWindow) {
    struct Row {
        const char* name;
        std::vector<std::string> command;
        std::string shown;
    };
    const std::string home = environment().value("HOME");
    const Row rows[] = {
        {"Open Last Folder", {"gapplication", "action", kProgramName, "open-last"}, fileUri(remembered)},
        {"New File Manager Window", {"gapplication", "action", kProgramName, "new-window"}, fileUri(home)},
        {"a launch by D-Bus (Activate)", {"gapplication", "launch", kProgramName}, fileUri(remembered)},
    };
    if (!isInstalled("gapplication")) GTEST_SKIP() << "gapplication (libglib2.0-bin) is not installed";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (client.hasOwner(kProgramName)) client.activateAction("quit");
        ASSERT_TRUE(waitFor([&] { return !client.hasOwner(kProgramName); }, 10s));
        const auto before = fake.shownUris().size();

        const auto started = run(row.command);
        ASSERT_EQ(started.status, std::optional{0}) << started.err;
        ASSERT_TRUE(waitFor([&] { return fake.shownUris().size() > before; }, 10s));
        // The start's own return would have come 0.12 s after the start.
        std::this_thread::sleep_for(1500ms);
        const auto shown = fake.shownUris();
        ASSERT_EQ(shown.size(), before + 1) << row.name;
        EXPECT_EQ(shown.back(), row.shown);
    }
}

}  // namespace
}  // namespace tvl::e2e
