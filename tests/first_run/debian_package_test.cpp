#include <gtest/gtest.h>

#include <filesystem>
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
        const auto packed = run({TOVELIN_CPACK_COMMAND, "-G", "DEB", "-B", root / "out", "--config",
                                 TOVELIN_BUILD_DIR "/CPackConfig.cmake"});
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
                        120s);
    }
    std::string field(const std::string& name) const { return trimmed(run({"dpkg-deb", "-f", package, name}).out); }

    test::TemporaryDirectory root;
    std::string package;
};

TEST_F(DebianPackage, HoldsTheProgramAndItsDesktopFilesAndLintianFindsNoError) {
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
              "[D-BUS Service]\nName=io.github.tovelin.Tovelin\nExec=/usr/bin/tovelin\n");

    const auto lint = run({"lintian", "--fail-on", "error", package});
    EXPECT_EQ(lint.status, std::optional{0}) << lint.out << lint.err;
}

}  // namespace
}  // namespace tvl::e2e
