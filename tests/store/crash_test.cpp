#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "platform/posix/posix_file_system.hpp"
#include "store/last_folder_store.hpp"
#include "support/fake_process.hpp"
#include "support/temporary_directory.hpp"

namespace tvl {
namespace {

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
    for (; kills < 200 && std::chrono::steady_clock::now() < deadline; ++kills) {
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

        std::ifstream file{temporary / "data/last-folder.txt", std::ios::binary};
        std::ostringstream contents;
        contents << file.rdbuf();
        const bool complete = contents.str() == paths[0] + "\n" || contents.str() == paths[1] + "\n" ||
                              contents.str() == paths[2] + "\n";
        ASSERT_TRUE(complete) << "after kill " << kills << ": \"" << contents.str() << "\"";
    }
    EXPECT_GE(kills, 50);
}

}  // namespace
}  // namespace tvl
