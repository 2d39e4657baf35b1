#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "posix/posix_file_system.hpp"
#include "store/last_folder_store.hpp"
#include "support/fake_process.hpp"
#include "support/file_contents.hpp"
#include "support/temporary_directory.hpp"

namespace tvl {
namespace {

using test::contentsOf;

bool isOneOf(const std::string& contents, const std::array<std::string, 3>& paths) {
    return std::ranges::any_of(paths, [&](const std::string& path) { return contents == path + "\n"; });
}

// A process killed in the middle of a save leaves the previous path or the
// new one, complete, never a partial or empty file.
TEST(LastFolderStoreCrash, KilledSaverLeavesACompleteFile) {
    test::TemporaryDirectory temporary;
    test::FakeProcess process;
    process.environment["TVL_DATA_DIR"] = temporary / "data";
    PosixFileSystem files;
    const std::array<std::string, 3> paths{"/Users/a", "/Volumes/Some Disk/\u6587\u4EF6\u5939/deep/er",
                                           std::string(300, 'x')};
    {
        LastFolderStore store{files, process};
        ASSERT_TRUE(store.save(paths[0]));
    }

    std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> microseconds{0, 3000};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds{6};
    int kills = 0;
    // At least 50, however slow the machine; up to 200 while time allows.
    for (; kills < 50 || (kills < 200 && std::chrono::steady_clock::now() < deadline); ++kills) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            LastFolderStore store{files, process};
            for (std::size_t i = 0;; ++i) store.save(paths[i % paths.size()]);
        }
        std::this_thread::sleep_for(std::chrono::microseconds{microseconds(random)});
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);

        const auto contents = contentsOf(temporary / "data/last-folder.txt");
        ASSERT_TRUE(isOneOf(contents, paths)) << "after kill " << kills << ": \"" << contents << "\"";
        // Besides the file: at most the temporary file, complete, and the one
        // stray of the write that was killed.
        std::size_t strays = 0;
        for (const auto& entry : std::filesystem::directory_iterator{temporary / "data"}) {
            const auto name = entry.path().filename().string();
            if (name == "last-folder.txt") continue;
            if (name == "last-folder.tmp") {
                ASSERT_TRUE(isOneOf(contentsOf(entry.path()), paths)) << "after kill " << kills;
            } else {
                ASSERT_TRUE(name.starts_with("last-folder.tmp.")) << name;
                ++strays;
            }
        }
        ASSERT_LE(strays, 1u) << "after kill " << kills;
    }

    LastFolderStore store{files, process};
    ASSERT_TRUE(store.save(paths[1]));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator{temporary / "data"}) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"last-folder.txt"}) << "the next save clears what the kills left";
}

}  // namespace
}  // namespace tvl
