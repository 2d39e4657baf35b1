// Thunar, Nemo and Caja, each real under Xvfb on a private bus: the
// program's return reaches each of them, running or not.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "e2e/bus_client.hpp"
#include "e2e/child_process.hpp"
#include "e2e/environment.hpp"
#include "e2e/programs.hpp"
#include "e2e/session_bus.hpp"
#include "e2e/wait.hpp"
#include "e2e/window_search.hpp"
#include "e2e/xvfb_display.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {
namespace {

using namespace std::chrono_literals;

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";

struct FileManager {
    const char* name;
    const char* package;
    // Started by the user on their home folder.
    std::vector<std::string> started;
    // Its service file for org.freedesktop.FileManager1, as Debian installs it.
    const char* service;
    const char* desktopId;
};

const FileManager kThunar{"Thunar", "thunar", {"thunar"}, "org.xfce.Thunar.FileManager1.service", "thunar.desktop"};
const FileManager kNemo{"Nemo", "nemo", {"nemo"}, "nemo.FileManager1.service", "nemo.desktop"};
const FileManager kCaja{"Caja",
                        "caja",
                        {"caja", "--no-desktop"},
                        "org.mate.freedesktop.FileManager1.service",
                        "caja-folder-handler.desktop"};

// A private bus whose only file manager service is the one under test, and a
// virtual display; the program in a home of its own, whose default folder
// handler the test chooses.
class FileManagersOnXvfb : public ::testing::Test {
protected:
    void prepare(const FileManager& fileManager, const std::string& folderHandler) {
        if (!isInstalled(fileManager.started.front())) {
            GTEST_SKIP() << fileManager.name << " is not installed (Debian package " << fileManager.package << ")";
        }
        if (!isInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed (Debian package xvfb)";
        if (!isInstalled("xdotool")) GTEST_SKIP() << "xdotool is not installed (Debian package xdotool)";
        const std::string service = std::string{"/usr/share/dbus-1/services/"} + fileManager.service;
        if (!std::filesystem::exists(service)) GTEST_SKIP() << service << " is missing";
        std::filesystem::create_directories(services);
        std::filesystem::copy_file(service, services + "/" + fileManager.service);
        bus = std::make_unique<SessionBus>(services);
        ASSERT_FALSE(bus->address().empty()) << "dbus-daemon did not start";
        client = std::make_unique<BusClient>(bus->address());
        ASSERT_TRUE(client->connected());
        display = std::make_unique<XvfbDisplay>();
        ASSERT_FALSE(display->name().empty()) << "Xvfb did not start: " << display->errors();
        home = Environment::isolated(root.path()).value("HOME");
        std::filesystem::create_directories(home + "/.config");
        std::ofstream{home + "/.config/mimeapps.list"} << "[Default Applications]\ninode/directory=" << folderHandler
                                                       << "\n";
        // The services the bus starts get the program's display and home.
        ASSERT_TRUE(client->setActivationEnvironment(environment()));
    }

    Environment environment() const {
        // GLib's own list of data folders, so the installed file managers' desktop files are found.
        return Environment::isolated(root.path())
            .set("XDG_DATA_DIRS", "/usr/local/share:/usr/share")
            .set("DBUS_SESSION_BUS_ADDRESS", bus->address())
            .set("DISPLAY", display->name())
            .set("GDK_BACKEND", "x11")
            .set("GTK_A11Y", "none")
            .set("NO_AT_BRIDGE", "1")
            .set("TVL_DATA_DIR", root / "data");
    }

    std::string folder(const std::string& name) {
        const std::string path = root / name;
        std::filesystem::create_directories(path);
        return path;
    }

    void remember(const std::string& path) {
        std::filesystem::create_directories(root / "data");
        std::ofstream{root / "data/last-folder.txt"} << path << "\n";
    }

    // The file manager's windows whose title names `folder`'s last component.
    std::size_t windowsNamed(const std::string& name) {
        return windowsFound(environment(), {"--onlyvisible", "--name", name}).size();
    }

    void TearDown() override {
        if (tovelin) tovelin->terminate(5s);
        if (fileManagerProcess) fileManagerProcess->terminate(10s);
        // Whatever the bus or the program started ends with the bus.
        bus.reset();
    }

    test::TemporaryDirectory root;
    const std::string services = root / "services";
    std::string home;
    std::unique_ptr<SessionBus> bus;
    std::unique_ptr<BusClient> client;
    std::unique_ptr<XvfbDisplay> display;
    std::unique_ptr<ChildProcess> fileManagerProcess;
    std::unique_ptr<ChildProcess> tovelin;
    // A folder handler of the test's own, which writes what it was given beside itself.
    void installRecordingHandler() {
        const std::string script = home + "/handler";
        std::filesystem::create_directories(home + "/.local/share/applications");
        std::ofstream{script} << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << handled << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        std::ofstream{home + "/.local/share/applications/tvl-folder-handler.desktop"}
            << "[Desktop Entry]\nType=Application\nName=Folder handler\nExec=" << script
            << " %u\nMimeType=inode/directory;\nNoDisplay=true\n";
    }

    void startTovelin() {
        tovelin = std::make_unique<ChildProcess>(
            ChildProcess::Options{.arguments = {kTovelinProgram}, .environment = environment(), .passAsFd3 = -1});
    }

    const std::string handled = root / "handled";
};

// Not running: started on the remembered folder as the user's default folder handler.
TEST_F(FileManagersOnXvfb, CajaChosenAndNotRunningOpensTheRememberedFolder) {
    prepare(kCaja, kCaja.desktopId);
    if (IsSkipped()) return;
    const std::string remembered = folder("tvl-remembered-caja");
    remember(remembered);
    startTovelin();
    EXPECT_TRUE(waitFor([&] { return windowsNamed("tvl-remembered-caja") == 1; }, 30s)) << tovelin->standardError();
}

// Started by D-Bus activation, Caja takes its names and leaves at once: the
// default handler opens the folder instead, once.
TEST_F(FileManagersOnXvfb, CajaDyingOnActivationLeavesTheFolderToTheDefaultHandler) {
    prepare(kCaja, "tvl-folder-handler.desktop");
    if (IsSkipped()) return;
    installRecordingHandler();
    const std::string remembered = folder("tvl-remembered-caja");
    remember(remembered);
    startTovelin();
    // Caja started this way leaves at once, before answering or, on a busy
    // machine, right after answering without a window; it might yet open
    // one. Either way the folder opens once.
    const auto byHandler = [&] {
        return readFile(handled) == fileUri(remembered) + "\n" || readFile(handled) == remembered + "\n";
    };
    EXPECT_TRUE(waitFor([&] { return byHandler() || windowsNamed("tvl-remembered-caja") == 1; }, 60s))
        << tovelin->standardError();
    EXPECT_FALSE(byHandler() && windowsNamed("tvl-remembered-caja") == 1) << "opened twice";
}

// Another handler is the default: the bus starts the file manager, which opens the folder.
TEST_F(FileManagersOnXvfb, ThunarStartedByDbusActivationOpensTheRememberedFolder) {
    prepare(kThunar, "tvl-folder-handler.desktop");
    if (IsSkipped()) return;
    installRecordingHandler();
    const std::string remembered = folder("tvl-remembered-thunar");
    remember(remembered);
    startTovelin();
    EXPECT_TRUE(waitFor([&] { return windowsNamed("tvl-remembered-thunar") == 1; }, 30s)) << tovelin->standardError();
    EXPECT_FALSE(std::filesystem::exists(handled)) << "the default handler opened it too";
}

// Running, without our extension: the return is ShowFolders to the running
// one, which opens a window on the folder; New File Manager Window adds
// exactly one window, on the home folder.
class RunningFileManagers : public FileManagersOnXvfb, public ::testing::WithParamInterface<const FileManager*> {};

TEST_P(RunningFileManagers, AReturnOpensTheFolderAndNewFileManagerWindowAddsOneWindow) {
    const FileManager& fileManager = *GetParam();
    prepare(fileManager, fileManager.desktopId);
    if (IsSkipped()) return;
    const std::string started = folder(std::string{"tvl-started-"} + fileManager.package);
    std::vector<std::string> command = fileManager.started;
    command.push_back(started);
    fileManagerProcess = std::make_unique<ChildProcess>(
        ChildProcess::Options{.arguments = command, .environment = environment(), .passAsFd3 = -1});
    ASSERT_TRUE(waitFor([&] { return client->hasOwner(kFileManagerName); }, 30s))
        << fileManagerProcess->standardError();
    ASSERT_TRUE(waitFor([&] { return windowsNamed("tvl-started-") == 1; }, 30s));
    const std::string remembered = folder(std::string{"tvl-remembered-"} + fileManager.package);
    remember(remembered);

    startTovelin();
    ASSERT_TRUE(waitFor([&] { return windowsNamed("tvl-remembered-") == 1; }, 30s)) << tovelin->standardError();
    ASSERT_TRUE(waitFor([&] { return client->hasOwner(kProgramName); }, 10s));
    const std::string homeName = std::filesystem::path{home}.filename();
    const auto homeWindows = windowsNamed(homeName);
    ASSERT_TRUE(client->activateAction("new-window"));

    EXPECT_TRUE(waitFor([&] { return windowsNamed(homeName) == homeWindows + 1; }, 30s));
    EXPECT_EQ(windowsNamed("tvl-remembered-"), 1U);
    EXPECT_EQ(windowsNamed("tvl-started-"), 1U);
}

INSTANTIATE_TEST_SUITE_P(ThunarNemoCaja, RunningFileManagers, ::testing::Values(&kThunar, &kNemo, &kCaja),
                         [](const auto& row) { return std::string{row.param->name}; });

}  // namespace
}  // namespace tvl::e2e
