#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "e2e/child_process.hpp"
#include "e2e/environment.hpp"
#include "e2e/wait.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {
namespace {

// Processes, other than this one, whose environment holds `entry`.
std::vector<std::string> processesWith(const std::string& entry) {
    std::vector<std::string> found;
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator{"/proc", error}) {
        const auto name = process.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos || name == std::to_string(::getpid())) continue;
        std::ifstream file{process.path() / "environ", std::ios::binary};
        const std::string environ{std::istreambuf_iterator<char>{file}, std::istreambuf_iterator<char>{}};
        if (environ.find(std::string{"\0", 1} + entry + std::string{"\0", 1}) != std::string::npos ||
            environ.starts_with(entry + std::string{"\0", 1})) {
            found.push_back(name);
        }
    }
    return found;
}

TEST(Demo, ReturnsToTheFolderLastOpenInAThrowawayDesktopAndLeavesNothingBehind) {
    for (const char* tool : {"nautilus", "Xvfb", "scrot", "xdotool", "gdbus", "convert", "display"}) {
        if (!isInstalled(tool)) {
            GTEST_SKIP() << tool
                         << " is not installed (Debian packages nautilus, xvfb, scrot, xdotool, libglib2.0-bin, "
                            "imagemagick)";
        }
    }
    const test::TemporaryDirectory root;
    const std::string shots = root / "shots";
    // Everything the demo starts inherits this, so a process left behind shows.
    const std::string marker = "TMPDIR=" + root.path();
    Finished demo;
    {
        ChildProcess script{{.arguments = {"bash", TOVELIN_SOURCE_DIR "/scripts/demo", TOVELIN_PROGRAM_PATH, shots},
                             .environment = Environment::isolated(root.path()).set("TMPDIR", root.path()),
                             .passAsFd3 = -1}};
        // SIGTERM first, should it hang: the demo then stops what it started.
        demo.status = script.waitForExit(150s);
        if (!demo.status) script.terminate(20s);
        demo.out = script.standardOutput();
        demo.err = script.standardError();
    }
    ASSERT_EQ(demo.status, std::optional{0}) << demo.out << demo.err;
    EXPECT_EQ(demo.err, "");
    // After the second start, the file manager shows the folder the user had gone to.
    const auto secondStart = demo.out.find("Tovelin starts again");
    ASSERT_NE(secondStart, std::string::npos) << demo.out;
    const std::string shows = "the file manager shows: ";
    const auto line = demo.out.find(shows, secondStart);
    ASSERT_NE(line, std::string::npos) << demo.out;
    const auto shown = demo.out.substr(line + shows.size(), demo.out.find('\n', line) - line - shows.size());
    EXPECT_TRUE(shown.starts_with(root.path() + "/tovelin-demo.")) << shown;
    EXPECT_TRUE(shown.ends_with("/home/Projects/Demo Report/")) << shown;
    EXPECT_TRUE(demo.out.ends_with("Done: Tovelin returned to the folder last open. Screenshots in " + shots + ".\n"))
        << demo.out;

    // One shot for each step, each with its caption below the 640-pixel-high
    // screen, and none black.
    for (const char* shot : {"step-1-home.png", "step-2-remembered.png", "step-3-navigated.png", "step-4-empty.png",
                             "step-5-returned.png"}) {
        SCOPED_TRACE(shot);
        const std::string file = shots + "/" + shot;
        EXPECT_EQ(readFile(file).substr(0, 8), "\x89PNG\r\n\x1a\n");
        EXPECT_NE(demo.out.find("   screenshot: " + file + "\n"), std::string::npos) << "named, with its caption";
        const auto measured = runToEnd({.arguments = {"convert", file, "-format", "%h %[fx:mean]", "info:"},
                                        .environment = Environment::isolated(root.path()),
                                        .passAsFd3 = -1},
                                       30s);
        unsigned height = 0;
        double brightness = 0;
        ASSERT_EQ(std::sscanf(measured.out.c_str(), "%u %lf", &height, &brightness), 2) << measured.out << measured.err;
        EXPECT_GT(height, 640U);
        EXPECT_GT(brightness, 0.1);
    }
    EXPECT_EQ(processesWith(marker), std::vector<std::string>{});
    std::size_t left = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator{root.path()}) ++left;
    EXPECT_EQ(left, 3U) << "only the shots and the isolated home and runtime folders";
}

}  // namespace
}  // namespace tvl::e2e
