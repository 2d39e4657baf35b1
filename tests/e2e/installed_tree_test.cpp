#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/bus_client.hpp"
#include "e2e/child_process.hpp"
#include "e2e/environment.hpp"
#include "e2e/fake_file_manager_process.hpp"
#include "e2e/installed_prefix.hpp"
#include "e2e/programs.hpp"
#include "e2e/session_bus.hpp"
#include "e2e/wait.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {
namespace {

constexpr const char* kServiceFile = "share/dbus-1/services/io.github.tovelin.Tovelin.service";
constexpr const char* kModule = "lib/tovelin/tovelin-session.so";

constexpr const char* kUninstaller = "lib/tovelin/uninstall";
constexpr const char* kInstalledFiles = "lib/tovelin/installed-files";

// Every file and link under `folder`, relative to it.
std::set<std::string> filesUnder(const std::string& folder) {
    std::set<std::string> files;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator{folder, error}) {
        if (!entry.is_directory() || entry.is_symlink()) {
            files.insert(std::filesystem::relative(entry.path(), folder).string());
        }
    }
    return files;
}

std::set<std::string> linesOf(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream stream{text};
    for (std::string line; std::getline(stream, line);) lines.insert(line);
    return lines;
}

// The package's files, as apt would hold them beside an install: the
// program's component alone, which holds no uninstaller.
std::set<std::string> installPackageLikeTree(const test::TemporaryDirectory& root, const std::string& tree) {
    const auto installed = installBuildTree(tree, root.path(), {"--component", "Tovelin"});
    EXPECT_EQ(installed.status, std::optional{0}) << installed.out << installed.err;
    auto files = filesUnder(tree);
    EXPECT_TRUE(files.contains("bin/tovelin"));
    EXPECT_FALSE(files.contains(kUninstaller));
    return files;
}

class InstalledTree : public ::testing::Test {
protected:
    void SetUp() override {
        const auto installed = installBuildTree(prefix, root.path());
        ASSERT_EQ(installed.status, std::optional{0}) << installed.out << installed.err;
    }

    Environment environment() const { return Environment::isolated(root.path()).set("TVL_DATA_DIR", root / "data"); }

    test::TemporaryDirectory root;
    const std::string prefix = root / "opt/tovelin";
};

TEST_F(InstalledTree, AnswersTheSelfTestAndItsServiceFileNamesTheInstalledProgram) {
    for (const char* file :
         {"bin/tovelin", kModule, kServiceFile, "share/applications/io.github.tovelin.Tovelin.desktop",
          "share/icons/hicolor/scalable/apps/io.github.tovelin.Tovelin.svg",
          "share/icons/hicolor/symbolic/apps/io.github.tovelin.Tovelin-symbolic.svg",
          "share/icons/hicolor/scalable/apps/io.github.tovelin.Tovelin-panel.svg",
          "share/icons/hicolor/16x16/apps/io.github.tovelin.Tovelin.png",
          "share/icons/hicolor/48x48/apps/io.github.tovelin.Tovelin.png"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(prefix + "/" + file)) << file;
    }
    EXPECT_EQ(readFile(prefix + "/" + kServiceFile), "[D-BUS Service]\nName=io.github.tovelin.Tovelin\nExec=" + prefix +
                                                         "/bin/tovelin --gapplication-service\n");
    expectOnlyLine(
        runToEnd({.arguments = {prefix + "/bin/tovelin", "--self-test"}, .environment = environment(), .passAsFd3 = -1},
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
        EXPECT_TRUE(waitFor([&] { return client.hasOwner(kProgramName); }, 10s)) << tovelin.standardError();
        // Its tray icon, once it is there, is found in the tree it was moved with.
        const auto owner = client.nameOwner(kProgramName);
        std::optional<std::string> theme;
        EXPECT_TRUE(waitFor(
            [&] {
                theme =
                    client.stringProperty(owner, "/StatusNotifierItem", "org.kde.StatusNotifierItem", "IconThemePath");
                return theme.has_value();
            },
            10s));
        EXPECT_EQ(theme, std::filesystem::canonical(moved).string() + "/share/icons");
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
    EXPECT_EQ(broken.err,
              "tovelin: cannot load its desktop session module (tovelin-session.so); tried:\n"
              "  " +
                  moved + "/bin/tovelin-session.so" + missing + "  " + moved + "/" + kModule + missing + "  " +
                  kConfiguredModulePath + missing);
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
        EXPECT_TRUE(waitFor([&] { return client.hasOwner(kProgramName); }, 10s));
    }
}

// The uninstaller takes its list from the tree it lies in, never from the
// build tree's install_manifest.txt, which building a package rewrites.
TEST_F(InstalledTree, UninstallRemovesExactlyWhatItsInstallPutWhereverTheTreeIsAndNothingBesideIt) {
    const std::string package = root / "usr";
    const auto packageFiles = installPackageLikeTree(root, package);
    const std::string usersOwn = "share/applications/someone-else.desktop";
    std::ofstream{prefix + "/" + usersOwn} << "[Desktop Entry]\n";
    auto installedFiles = filesUnder(prefix);
    installedFiles.erase(usersOwn);
    EXPECT_EQ(linesOf(readFile(prefix + "/" + kInstalledFiles)), installedFiles);

    const std::string moved = std::filesystem::canonical(root.path()).string() + "/moved";
    std::filesystem::rename(prefix, moved);
    const auto run =
        runToEnd({.arguments = {moved + "/" + kUninstaller}, .environment = environment(), .passAsFd3 = -1}, 20s);
    EXPECT_EQ(run.status, std::optional{0}) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "Removed " + std::to_string(installedFiles.size()) + " files from " + moved + ".\n");
    EXPECT_EQ(filesUnder(moved), std::set<std::string>{usersOwn});
    EXPECT_FALSE(std::filesystem::exists(moved + "/lib/tovelin"));
    EXPECT_EQ(filesUnder(package), packageFiles);
}

TEST_F(InstalledTree, UninstallRefusesEveryPathOutsideItsTree) {
    const std::string package = root / "usr";
    const auto packageFiles = installPackageLikeTree(root, package);
    // A link in the tree that leads out of it.
    std::filesystem::create_directory_symlink(package + "/share", prefix + "/share/elsewhere");
    const std::vector<std::string> outside{
        "../../usr/bin/tovelin",
        "bin/../../../usr/share/applications/io.github.tovelin.Tovelin.desktop",
        package + "/lib/tovelin/tovelin-session.so",
        "share/elsewhere/man/man1/tovelin.1.gz",
    };
    std::ofstream list{prefix + "/" + kInstalledFiles, std::ios::app};
    for (const auto& entry : outside) list << entry << "\n";
    list.close();

    const auto run =
        runToEnd({.arguments = {prefix + "/" + kUninstaller}, .environment = environment(), .passAsFd3 = -1}, 20s);
    EXPECT_EQ(run.status, std::optional{1});
    const std::string top = std::filesystem::canonical(prefix).string();
    for (const auto& entry : outside) {
        EXPECT_NE(run.err.find("uninstall: not removed, as it lies outside " + top + ": " + entry + "\n"),
                  std::string::npos)
            << entry << "\n"
            << run.err;
    }
    EXPECT_EQ(filesUnder(package), packageFiles);
    // What lay inside went; the list and the uninstaller stay for another try.
    EXPECT_FALSE(std::filesystem::exists(prefix + "/bin/tovelin"));
    EXPECT_TRUE(std::filesystem::exists(prefix + "/" + kInstalledFiles));
    EXPECT_TRUE(std::filesystem::exists(prefix + "/" + kUninstaller));
}

// <prefix>/lib a link to another tree: the top is still the prefix, and
// nothing in the link's tree goes, not even files named as installed ones.
TEST_F(InstalledTree, UninstallTakesItsTopAsInstalledAndRemovesNothingThroughALinkOutOfIt) {
    const std::string elsewhere = root / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    std::filesystem::rename(prefix + "/lib", elsewhere + "/lib");
    std::filesystem::create_directory_symlink(elsewhere + "/lib", prefix + "/lib");
    // Decoys where a top taken through the link would put the installed files.
    const std::vector<std::string> decoys{"bin/tovelin", "share/applications/io.github.tovelin.Tovelin.desktop",
                                          "share/dbus-1/services/io.github.tovelin.Tovelin.service"};
    for (const auto& decoy : decoys) {
        std::filesystem::create_directories(std::filesystem::path{elsewhere + "/" + decoy}.parent_path());
        std::ofstream{elsewhere + "/" + decoy} << "decoy\n";
    }
    const auto elsewhereBefore = filesUnder(elsewhere);

    const auto run =
        runToEnd({.arguments = {prefix + "/" + kUninstaller}, .environment = environment(), .passAsFd3 = -1}, 20s);
    EXPECT_EQ(run.status, std::optional{1}) << run.out << run.err;
    EXPECT_NE(run.err.find("uninstall: not removed, as it lies outside " + prefix + ": " + kModule + "\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(filesUnder(elsewhere), elsewhereBefore);
    // What lay inside, not through the link, went.
    EXPECT_FALSE(std::filesystem::exists(prefix + "/bin/tovelin"));
    EXPECT_FALSE(std::filesystem::exists(prefix + "/" + std::string{kServiceFile}));
}

// dbus-daemon reads Exec as a key file value, then splits it as a shell would.
TEST(InstalledService, DBusStartsTheProgramInstalledUnderAPrefixWithASpaceAndAQuote) {
    const test::TemporaryDirectory root;
    const std::string prefix = root / "opt/with space/it's";
    const auto installed = installBuildTree(prefix, root.path());
    ASSERT_EQ(installed.status, std::optional{0}) << installed.out << installed.err;
    EXPECT_EQ(readFile(prefix + "/" + kServiceFile),
              "[D-BUS Service]\nName=io.github.tovelin.Tovelin\nExec='" + root.path() +
                  "/opt/with space/it'\\\\''s/bin/tovelin' --gapplication-service\n");

    const SessionBus bus{prefix + "/share/dbus-1/services"};
    ASSERT_FALSE(bus.address().empty()) << "dbus-daemon did not start";
    FakeFileManagerProcess fake{bus};
    ASSERT_TRUE(fake.ready());
    BusClient client{bus.address()};
    ASSERT_TRUE(client.connected());
    EXPECT_TRUE(client.startService(kProgramName));
    EXPECT_TRUE(client.hasOwner(kProgramName));
    EXPECT_TRUE(client.activateAction("quit"));
    EXPECT_TRUE(waitFor([&] { return !client.hasOwner(kProgramName); }, 10s));
}

TEST(InstalledService, AnInstallUnderAPrefixItCannotNameIsRefusedBeforeAnythingIsCopied) {
    const struct {
        const char* prefix;
        const char* why;
    } rows[] = {
        {"line\nbreak",
         "holds a control character (character code 10), which D-Bus cannot start a program from. "
         "Nothing was installed; choose a prefix without one."},
        {"semi;colon",
         "holds a \";\", which CMake cannot install to. Nothing was installed; choose a prefix without one."},
        {"back\\slash",
         "holds a \"\\\", which CMake cannot install to. Nothing was installed; choose a prefix without one."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.prefix);
        const test::TemporaryDirectory root;
        const std::string prefix = root / row.prefix;
        const auto installed = installBuildTree(prefix, root.path());
        EXPECT_EQ(installed.status, std::optional{1});
        // CMake wraps its messages.
        const auto message = std::regex_replace(installed.err, std::regex{"\\s+"}, " ");
        EXPECT_NE(message.find("Tovelin cannot be installed under the prefix"), std::string::npos) << installed.err;
        EXPECT_NE(message.find(row.why), std::string::npos) << installed.err;
        EXPECT_FALSE(std::filesystem::exists(prefix));
        EXPECT_EQ(filesUnder(root.path()), std::set<std::string>{}) << "nothing copied anywhere";
    }
}

}  // namespace
}  // namespace tvl::e2e
