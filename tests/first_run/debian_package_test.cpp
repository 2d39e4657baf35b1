#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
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

// Temporary files too in the given folder: lintian leaves some behind.
Finished runIn(const std::string& root, std::vector<std::string> arguments) {
    const std::string temporary = root + "/tmp";
    std::filesystem::create_directories(temporary);
    return runToEnd({.arguments = std::move(arguments),
                     .environment = Environment::isolated(root).set("TMPDIR", temporary),
                     .passAsFd3 = -1},
                    // A whole release build, on a machine that may be busy with others.
                    600s);
}

// The packages as they ship: from the release build, with its flags; built
// once for all the tests here.
struct ReleasePackages {
    ReleasePackages() {
        const auto architecture = runIn(root.path(), {"dpkg", "--print-architecture"});
        if (architecture.status != std::optional{0}) {
            failure = "dpkg --print-architecture failed";
            return;
        }
        suffix = "_" TOVELIN_PROJECT_VERSION "_" + trimmed(architecture.out) + ".deb";
        const std::string release = root / "release";
        for (const auto& step : std::vector<std::vector<std::string>>{
                 {TOVELIN_CMAKE_COMMAND, "-S", TOVELIN_SOURCE_DIR, "--preset", "release", "-B", release},
                 {TOVELIN_CMAKE_COMMAND, "--build", release},
                 {TOVELIN_CPACK_COMMAND, "-G", "DEB", "-B", root / "out", "--config",
                  release + "/CPackConfig.cmake"}}) {
            const auto done = runIn(root.path(), step);
            if (done.status != std::optional{0}) {
                failure = step.front() + " failed: " + done.out + done.err;
                return;
            }
        }
    }
    std::string path(const std::string& name) const { return root / ("out/" + name + suffix); }

    test::TemporaryDirectory root;
    std::string suffix;
    std::string failure;
};

class DebianPackage : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        bool tools = true;
        for (const char* tool : {"lintian", "dpkg-shlibdeps", "dpkg-deb"}) tools = tools && isInstalled(tool);
        if (tools) packages = std::make_unique<ReleasePackages>();
    }
    static void TearDownTestSuite() { packages.reset(); }

    void SetUp() override {
        for (const char* tool : {"lintian", "dpkg-shlibdeps", "dpkg-deb"}) {
            if (!isInstalled(tool)) GTEST_SKIP() << tool << " is not installed (Debian packages lintian, dpkg-dev)";
        }
        ASSERT_EQ(packages->failure, "");
        package = packages->path("tovelin");
    }

    Finished run(std::vector<std::string> arguments) const { return runIn(root.path(), std::move(arguments)); }
    std::string field(const std::string& name) const { return fieldOf(package, name); }
    std::string fieldOf(const std::string& deb, const std::string& name) const {
        return trimmed(run({"dpkg-deb", "-f", deb, name}).out);
    }

    static inline std::unique_ptr<ReleasePackages> packages;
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
    for (const char* file :
         {"usr/bin/tovelin", "usr/lib/tovelin/tovelin-session.so",
          "usr/share/applications/io.github.tovelin.Tovelin.desktop",
          "usr/share/icons/hicolor/scalable/apps/io.github.tovelin.Tovelin.svg",
          "usr/share/icons/hicolor/symbolic/apps/io.github.tovelin.Tovelin-symbolic.svg",
          "usr/share/doc/tovelin/copyright", "usr/share/doc/tovelin/changelog.gz", "usr/share/man/man1/tovelin.1.gz"}) {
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

// Each file manager's extension built here, in a package of its own beside the
// program's: "package:file manager's package:its extension folder:module:the
// extension library's pkg-config name".
TEST_F(DebianPackage, PutsEachFileManagersExtensionInAPackageOfItsOwnInThatFileManagersFolder) {
    std::vector<std::vector<std::string>> extensions;
    std::istringstream list{TOVELIN_EXTENSION_PACKAGES};
    for (std::string entry; std::getline(list, entry, ',');) {
        std::vector<std::string> parts;
        std::istringstream fields{entry};
        for (std::string part; std::getline(fields, part, ':');) parts.push_back(part);
        if (parts.size() == 5) extensions.push_back(parts);
    }
    if (extensions.empty()) GTEST_SKIP() << "no file manager's extension development package is installed";
    for (const auto& extension : extensions) {
        const auto& name = extension[0];
        const auto& host = extension[1];
        SCOPED_TRACE(name);
        const auto deb = packages->path(name);
        ASSERT_TRUE(std::filesystem::is_regular_file(deb)) << deb;
        EXPECT_EQ(fieldOf(deb, "Package"), name);
        EXPECT_EQ(fieldOf(deb, "Version"), TOVELIN_PROJECT_VERSION);
        const auto depends = fieldOf(deb, "Depends");
        EXPECT_EQ(depends.rfind("tovelin (= " TOVELIN_PROJECT_VERSION "), ", 0), 0U) << depends;
        // Debian names the library's package after it: libnemo-extension1, libthunarx-3-0.
        const auto& library = extension[4];
        EXPECT_NE(depends.find(library.starts_with("lib") ? library : "lib" + library), std::string::npos) << depends;
        EXPECT_EQ(fieldOf(deb, "Enhances"), host);
        EXPECT_EQ(fieldOf(deb, "Recommends"), "");

        const std::string unpacked = root / ("unpacked-" + name);
        ASSERT_EQ(run({"dpkg-deb", "-x", deb, unpacked}).status, std::optional{0});
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator{unpacked}) {
            if (!entry.is_directory()) files.insert(std::filesystem::relative(entry.path(), unpacked).string());
        }
        EXPECT_EQ(files, (std::set<std::string>{extension[2].substr(1) + "/" + extension[3],
                                                "usr/share/doc/" + name + "/copyright",
                                                "usr/share/doc/" + name + "/changelog.gz"}));

        const auto lint = run({"lintian", "--info", "--pedantic", deb});
        EXPECT_EQ(lint.status, std::optional{0}) << lint.out << lint.err;
        EXPECT_FALSE(std::regex_search(lint.out, std::regex{"(^|\n)[EWIPXO]: "})) << lint.out;
    }
}

}  // namespace
}  // namespace tvl::e2e
