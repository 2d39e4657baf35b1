#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "e2e/child_process.hpp"
#include "e2e/environment.hpp"
#include "e2e/wait.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {
namespace {

std::string trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

class DebianPackage : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"lintian", "dpkg-shlibdeps", "dpkg-deb"}) {
            if (!isInstalled(tool)) GTEST_SKIP() << tool << " is not installed (Debian packages lintian, dpkg-dev)";
        }
        const auto architecture = run({"dpkg", "--print-architecture"});
        ASSERT_EQ(architecture.status, std::optional{0});
        package = root / ("tovelin_" TOVELIN_PROJECT_VERSION "_" + trimmed(architecture.out) + ".deb");
        // The package as it ships: from the release build, with its flags.
        const std::string release = root / "release";
        const auto configured =
            run({TOVELIN_CMAKE_COMMAND, "-S", TOVELIN_SOURCE_DIR, "--preset", "release", "-B", release});
        ASSERT_EQ(configured.status, std::optional{0}) << configured.out << configured.err;
        const auto built = run({TOVELIN_CMAKE_COMMAND, "--build", release});
        ASSERT_EQ(built.status, std::optional{0}) << built.out << built.err;
        const auto packed =
            run({TOVELIN_CPACK_COMMAND, "-G", "DEB", "-B", root / "out", "--config", release + "/CPackConfig.cmake"});
        ASSERT_EQ(packed.status, std::optional{0}) << packed.out << packed.err;
        std::filesystem::rename(root / "out" / std::filesystem::path{package}.filename(), package);
    }

    // Temporary files too in the test's own folder: lintian leaves some behind.
    Finished run(std::vector<std::string> arguments) const {
        const std::string temporary = root / "tmp";
        std::filesystem::create_directories(temporary);
        return runToEnd({.arguments = std::move(arguments),
                         .environment = Environment::isolated(root.path()).set("TMPDIR", temporary),
                         .passAsFd3 = -1},
                        // A whole release build, on a machine that may be busy with others.
                        600s);
    }
    std::string field(const std::string& name) const { return trimmed(run({"dpkg-deb", "-f", package, name}).out); }

    test::TemporaryDirectory root;
    std::string package;
};

TEST_F(DebianPackage, HoldsTheProgramAndItsDesktopFilesAndNothingLintianReports) {
    EXPECT_EQ(field("Package"), "tovelin");
    EXPECT_EQ(field("Version"), TOVELIN_PROJECT_VERSION);
    EXPECT_EQ(field("Recommends"), "nautilus, libglib2.0-bin, libxcb1");
    // Computed from the shared libraries the program and its module use.
    EXPECT_NE(field("Depends").find("libglib2.0-0"), std::string::npos) << field("Depends");
    EXPECT_NE(field("Depends").find("libc6"), std::string::npos) << field("Depends");

    const std::string unpacked = root / "unpacked";
    ASSERT_EQ(run({"dpkg-deb", "-x", package, unpacked}).status, std::optional{0});
    for (const char* file : {"usr/bin/tovelin", "usr/lib/tovelin/tovelin-session.so",
                             "usr/share/applications/io.github.tovelin.Tovelin.desktop",
                             "usr/share/icons/hicolor/scalable/apps/io.github.tovelin.Tovelin.svg",
                             "usr/share/icons/hicolor/symbolic/apps/io.github.tovelin.Tovelin-symbolic.svg",
                             "usr/share/doc/tovelin/copyright", "usr/share/doc/tovelin/changelog.gz",
                             "usr/share/man/man1/tovelin.1.gz"}) {
        EXPECT_TRUE(std::filesystem::is_regular_file(unpacked + "/" + file)) << file;
    }
    EXPECT_EQ(readFile(unpacked + "/usr/share/dbus-1/services/io.github.tovelin.Tovelin.service"),
              "[D-BUS Service]\nName=io.github.tovelin.Tovelin\nExec=/usr/bin/tovelin --gapplication-service\n");
    EXPECT_FALSE(std::filesystem::exists(unpacked + "/usr/lib/tovelin/uninstall")) << "apt removes a package";
    EXPECT_NE(readFile(unpacked + "/usr/share/doc/tovelin/copyright").find("License: Expat"), std::string::npos);

    // No maintainer scripts and no conffiles: nothing stays after `apt remove`.
    const std::string control = root / "control";
    ASSERT_EQ(run({"dpkg-deb", "-e", package, control}).status, std::optional{0});
    std::set<std::string> controlFiles;
    for (const auto& entry : std::filesystem::directory_iterator{control}) {
        controlFiles.insert(entry.path().filename().string());
    }
    EXPECT_EQ(controlFiles, (std::set<std::string>{"control", "md5sums"}));

    // Every tag lintian knows, down to pedantic ones: none is raised.
    const auto lint = run({"lintian", "--info", "--pedantic", package});
    EXPECT_EQ(lint.status, std::optional{0}) << lint.out << lint.err;
    EXPECT_FALSE(std::regex_search(lint.out, std::regex{"(^|\n)[EWIPXO]: "})) << lint.out;
}

}  // namespace
}  // namespace tvl::e2e
