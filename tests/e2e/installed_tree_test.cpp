#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "e2e/bus_client.hpp"
#include "e2e/child_process.hpp"
#include "e2e/environment.hpp"
#include "e2e/installed_prefix.hpp"
#include "e2e/programs.hpp"
#include "e2e/session_bus.hpp"
#include "e2e/wait.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {
namespace {

constexpr const char* kServiceFile = "share/dbus-1/services/io.github.tovelin.Tovelin.service";
constexpr const char* kModule = "lib/tovelin/tovelin-session.so";

// The build tree installed with a prefix it was not configured with, as a
// user's `cmake --install --prefix` does.
class InstalledTree : public ::testing::Test {
protected:
    void SetUp() override {
        const auto install = installBuildTree(prefix, root.path());
        ASSERT_EQ(install.status, std::optional{0}) << install.out << install.err;
    }

    Environment environment() const { return Environment::isolated(root.path()).set("TVL_DATA_DIR", root / "data"); }

    test::TemporaryDirectory root;
    const std::string prefix = root / "opt/tovelin";
};

TEST_F(InstalledTree, AnswersTheSelfTestAndItsServiceFileNamesTheInstalledProgram) {
    for (const char* file : {"bin/tovelin", kModule, kServiceFile, "share/applications/io.github.tovelin.Tovelin.desktop",
                             "share/icons/hicolor/scalable/apps/io.github.tovelin.Tovelin.svg",
                             "share/icons/hicolor/symbolic/apps/io.github.tovelin.Tovelin-symbolic.svg"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/" + file)) << file;
    }
    EXPECT_EQ(readFile(prefix + "/" + kServiceFile),
              "[D-BUS Service]\nName=io.github.tovelin.Tovelin\nExec=" + prefix + "/bin/tovelin --gapplication-service\n");
    expectOnlyLine(runToEnd({.arguments = {prefix + "/bin/tovelin", "--self-test"}, .environment = environment(),
                             .passAsFd3 = -1},
                            20s),
                   0, "TVL SELF TEST OK");
}

TEST_F(InstalledTree, StartsWhereverItIsMovedAndNamesEveryPathTriedWhenItsModuleIsGone) {
    const std::string moved = root / "moved";
    std::filesystem::rename(prefix, moved);
    const SessionBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    BusClient client{bus.address()};
    ASSERT_TRUE(client.connected());
    const auto onBus = environment().set("DBUS_SESSION_BUS_ADDRESS", bus.address());
    {
        ChildProcess tovelin{{.arguments = {moved + "/bin/tovelin"}, .environment = onBus, .passAsFd3 = -1}};
        // Only the desktop session, which lives in the module, takes the name.
        EXPECT_TRUE(waitFor([&] { return client.hasOwner("io.github.tovelin.Tovelin"); }, 10s))
            << tovelin.standardError();
        tovelin.terminate(5s);
        EXPECT_EQ(tovelin.standardError(), "");
    }

    if (std::filesystem::exists(kConfiguredModulePath)) {
        GTEST_SKIP() << "a module is installed at " << kConfiguredModulePath << ", which the program would load";
    }
    std::filesystem::remove(moved + "/" + kModule);
    const auto broken = runToEnd({.arguments = {moved + "/bin/tovelin"}, .environment = onBus, .passAsFd3 = -1}, 10s);
    EXPECT_EQ(broken.status, std::optional{1});
    EXPECT_EQ(broken.out, "");
    const std::string missing = ": cannot open shared object file: No such file or directory\n";
    EXPECT_EQ(broken.err, "tovelin: cannot load its desktop session module (tovelin-session.so); tried:\n"
                          "  " + moved + "/bin/tovelin-session.so" + missing +
                          "  " + moved + "/" + kModule + missing +
                          "  " + kConfiguredModulePath + missing);
}

TEST_F(InstalledTree, StartsFromItsDesktopFileCopiedForLogin) {
    if (!isInstalled("gio")) GTEST_SKIP() << "gio is not installed (Debian package libglib2.0-bin)";
    const SessionBus bus;
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    BusClient client{bus.address()};
    ASSERT_TRUE(client.connected());
    auto session = environment().set("DBUS_SESSION_BUS_ADDRESS", bus.address());
    session.set("PATH", prefix + "/bin:" + session.value("PATH"));
    const std::string autostart = session.value("XDG_CONFIG_HOME") + "/autostart";
    std::filesystem::create_directories(autostart);
    const std::string entry = autostart + "/io.github.tovelin.Tovelin.desktop";
    std::filesystem::copy_file(prefix + "/share/applications/io.github.tovelin.Tovelin.desktop", entry);

    // As the session starts it at login; a second launch hands the running one
    // an Activate. Each launcher is kept until the end: the program it starts
    // stays in its process group, which goes with it.
    std::vector<std::unique_ptr<ChildProcess>> launchers;
    for (int launch = 1; launch <= 2; ++launch) {
        SCOPED_TRACE(launch);
        launchers.push_back(std::make_unique<ChildProcess>(
            ChildProcess::Options{.arguments = {"gio", "launch", entry}, .environment = session, .passAsFd3 = -1}));
        EXPECT_EQ(launchers.back()->waitForExit(20s), std::optional{0}) << launchers.back()->standardError();
        EXPECT_TRUE(waitFor([&] { return client.hasOwner("io.github.tovelin.Tovelin"); }, 10s));
    }
}

}  // namespace
}  // namespace tvl::e2e
