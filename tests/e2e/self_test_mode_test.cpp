#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "e2e/bus_client.hpp"
#include "e2e/child_process.hpp"
#include "e2e/environment.hpp"
#include "e2e/fake_file_manager_process.hpp"
#include "e2e/bindfs_mount.hpp"
#include "e2e/private_tmp.hpp"
#include "e2e/programs.hpp"
#include "e2e/session_bus.hpp"
#include "e2e/wait.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {
namespace {

Finished runTovelin(std::vector<std::string> options, const Environment& environment) {
    std::vector<std::string> arguments{kTovelinProgram};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return runToEnd({.arguments = std::move(arguments), .environment = environment, .passAsFd3 = -1}, 20s);
}

bool exists(const std::string& path) { return std::filesystem::exists(path); }

TEST(SelfTestMode, PassesAndLeavesTheRoundTripsPathInTheDataDirectory) {
    const test::TemporaryDirectory root;
    const std::string data = root / "missing/data";
    const auto run = runTovelin({"--self-test"}, Environment::isolated(root.path()).set("TVL_DATA_DIR", data));
    expectOnlyLine(run, 0, "TVL SELF TEST OK");
    EXPECT_EQ(readFile(data + "/last-folder.txt"), "/missing-path-tvl\n");
    EXPECT_FALSE(exists(data + "/last-folder.tmp"));
}

TEST(SelfTestMode, PassesWithoutAMovedDataDirectoryAndLeavesTheUsersFileAlone) {
    struct Row {
        const char* name;
        bool setEmpty;
    };
    for (const Row row : {Row{"TVL_DATA_DIR absent", false}, Row{"TVL_DATA_DIR empty", true}}) {
        SCOPED_TRACE(row.name);
        const test::TemporaryDirectory root;
        auto environment = Environment::isolated(root.path());
        if (row.setEmpty) environment.set("TVL_DATA_DIR", "");
        const std::string usersFolder = environment.value("XDG_DATA_HOME") + "/Tovelin";
        std::filesystem::create_directories(usersFolder);
        std::ofstream{usersFolder + "/last-folder.txt"} << "/home/someone/Projects\n";

        const auto run = runTovelin({"--self-test"}, environment);
        expectOnlyLine(run, 0, "TVL SELF TEST OK");
        EXPECT_EQ(readFile(usersFolder + "/last-folder.txt"), "/home/someone/Projects\n");
        EXPECT_FALSE(exists(usersFolder + "/last-folder.tmp"));
    }
}

std::set<std::string> scratchFoldersIn(const std::string& folder) {
    std::set<std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator{folder, error}) {
        if (entry.path().filename().string().starts_with("tvl-selftest-")) found.insert(entry.path().string());
    }
    return found;
}

// A self-test that fails leaves its scratch folder for a look: this test
// removes what its run left. With a /tmp of the run's own that is certain;
// without one, the folders that came during the run and stayed after it.
Finished runFailingSelfTest(const std::string& program, const test::TemporaryDirectory& root,
                            const Environment& environment) {
    if (const auto arguments = withPrivateTmp(root.path(), {program, "--self-test"})) {
        auto run = runToEnd({.arguments = *arguments, .environment = environment, .passAsFd3 = -1}, 20s);
        EXPECT_EQ(scratchFoldersIn(root / "tmp").size(), 1u) << "its scratch folder, removed with the test's own";
        return run;
    }
    const auto before = scratchFoldersIn("/tmp");
    auto run = runToEnd({.arguments = {program, "--self-test"}, .environment = environment, .passAsFd3 = -1}, 20s);
    for (const auto& folder : scratchFoldersIn("/tmp")) {
        if (!before.contains(folder)) std::filesystem::remove_all(folder);
    }
    return run;
}

// The run with a /tmp of its own must still reach a program that lies in
// /tmp, as a build tree there does: a copy of the program stands for one.
TEST(SelfTestMode, FailsWhenTheDataDirectoryLiesBelowARegularFile) {
    const test::TemporaryDirectory copyFolder{"/tmp"};
    const std::string copy = copyFolder / "tovelin";
    ASSERT_TRUE(std::filesystem::copy_file(kTovelinProgram, copy));
    for (const std::string& program : {std::string{kTovelinProgram}, copy}) {
        SCOPED_TRACE(program);
        const test::TemporaryDirectory root;
        std::ofstream{root / "file"} << "not a folder\n";
        const auto run = runFailingSelfTest(program, root,
                                            Environment::isolated(root.path()).set("TVL_DATA_DIR", root / "file/data"));
        expectOnlyLine(run, 1, "TVL SELF TEST FAILED");
    }
}

// FUSE file systems such as bindfs, and NFS, 9p or CephFS, refuse to rename
// without replacing; the first save there must still succeed.
TEST(SelfTestMode, PassesWithItsDataOnAFileSystemThatCannotRenameWithoutReplacing) {
    if (!isInstalled("bindfs")) GTEST_SKIP() << "bindfs (Debian bindfs) is not installed";
    if (!isInstalled("fusermount3")) GTEST_SKIP() << "fusermount3 (Debian fuse3) is not installed";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) GTEST_SKIP() << "no /dev/fuse to mount a FUSE file system on";
    const test::TemporaryDirectory root;
    BindMount mount{root / "real", root / "mounted"};
    if (!mount.mounted()) GTEST_SKIP() << "bindfs could not mount here: " << mount.why();
    const auto run =
        runTovelin({"--self-test"}, Environment::isolated(root.path()).set("TVL_DATA_DIR", root / "mounted/data"));
    expectOnlyLine(run, 0, "TVL SELF TEST OK");
    EXPECT_EQ(readFile(root / "real/data/last-folder.txt"), "/missing-path-tvl\n");
    EXPECT_FALSE(exists(root / "real/data/last-folder.tmp"));
}

TEST(SelfTestMode, WinsOverTheProbeInEitherOrder) {
    const test::TemporaryDirectory root;
    const SessionBus bus;
    FakeFileManagerProcess fake{bus};
    ASSERT_TRUE(fake.ready());
    ::mkdir((root / "front").c_str(), 0700);
    fake.control(windowLine("/w/1", {root / "front"}));
    const auto environment = Environment::isolated(root.path())
                                 .set("DBUS_SESSION_BUS_ADDRESS", bus.address())
                                 .set("TVL_DATA_DIR", root / "data");
    for (const auto& options : {std::vector<std::string>{"--self-test", "--probe-finder"},
                                std::vector<std::string>{"--probe-finder", "--self-test", "--self-test"}}) {
        SCOPED_TRACE(options.front());
        const auto run = runTovelin(options, environment);
        expectOnlyLine(run, 0, "TVL SELF TEST OK");
    }
    EXPECT_EQ(fake.propertyQueries(), 0u);
    EXPECT_TRUE(fake.shownUris().empty());
}

TEST(SelfTestMode, AnOptionWithAValueStartsNormally) {
    const test::TemporaryDirectory root;
    const SessionBus bus;
    FakeFileManagerProcess fake{bus};
    ASSERT_TRUE(fake.ready());
    ChildProcess tovelin{{.arguments = {kTovelinProgram, "--self-test=1", "--probe-finder=1"},
                          .environment = Environment::isolated(root.path())
                                             .set("DBUS_SESSION_BUS_ADDRESS", bus.address())
                                             .set("TVL_DATA_DIR", root / "data"),
                          .passAsFd3 = -1}};
    // The normal start returns the user to a folder (here the home folder)
    // and keeps running.
    EXPECT_TRUE(waitFor([&] { return !fake.shownUris().empty(); }, 10s)) << tovelin.standardError();
    EXPECT_TRUE(tovelin.running());
    BusClient client{bus.address()};
    EXPECT_TRUE(client.hasOwner(kProgramName));
    tovelin.terminate(5s);
    EXPECT_EQ(tovelin.standardOutput(), "");
    EXPECT_EQ(tovelin.standardError(), "");
}

}  // namespace
}  // namespace tvl::e2e
