#include "posix/posix_file_system.hpp"

#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "support/temporary_directory.hpp"

namespace tvl {
namespace {

namespace fs = std::filesystem;

class PosixFileSystemTest : public ::testing::Test {
protected:
    PosixFileSystemTest() {
        fs::create_directories(temporary / "folder");
        std::ofstream{temporary / "file"} << "old\n";
        fs::create_directory_symlink(temporary / "folder", temporary / "link to folder");
        fs::create_symlink(temporary / "nowhere", temporary / "dangling");
    }
    test::TemporaryDirectory temporary;
    PosixFileSystem files;
};

TEST_F(PosixFileSystemTest, TellsFoldersFromEverythingElse) {
    struct Row {
        std::string path;
        bool directory;
        bool exists;
    };
    const Row rows[] = {
        {temporary / "folder", true, true},
        {temporary / "link to folder", true, true},
        {temporary / "file", false, true},
        {temporary / "dangling", false, true},
        {temporary / "missing", false, false},
        {"", false, false},
        {temporary / "file/below a file", false, false},
        // The system would read only up to the NUL, and find the folder.
        {temporary / "folder" + std::string(1, '\0') + "/missing", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(files.isDirectory(row.path), row.directory);
        EXPECT_EQ(files.exists(row.path), row.exists);
    }
}

TEST_F(PosixFileSystemTest, CreatesParentsAndTakesAnExistingFolderAsSuccess) {
    EXPECT_TRUE(files.createDirectories(temporary / "a/b/c"));
    EXPECT_TRUE(files.createDirectories(temporary / "a/b/c"));
    EXPECT_FALSE(files.createDirectories(temporary / "file/d"));
    EXPECT_FALSE(files.createDirectories(temporary / "file"));
}

TEST_F(PosixFileSystemTest, WritesWholeFilesAndLeavesNothingBehind) {
    ASSERT_TRUE(files.writeTextAtomically(temporary / "file", "new \u00E9\n"));
    EXPECT_EQ(files.readFile(temporary / "file", 64), "new \u00E9\n");
    EXPECT_FALSE(files.writeTextAtomically(temporary / "missing/file", "x"));
    EXPECT_EQ(std::distance(fs::directory_iterator{temporary.path()}, fs::directory_iterator{}), 4)
        << "no temporary file left beside the target";
}

// What the calls of atomic writes did, in order, as "write 7" or "rename
// SOURCE DESTINATION". The call named `failing` fails: a rename before it
// does anything, the others after their work, as a late error does.
struct CallJournal {
    std::vector<std::string> calls;
    std::string failing;
};
CallJournal journal;

int answer(const char* call, int result) {
    if (journal.failing != call || result < 0) return result;
    errno = EIO;
    return -1;
}
ssize_t journaledWrite(int fd, const void* bytes, std::size_t count) {
    journal.calls.push_back("write " + std::to_string(fd));
    return answer("write", static_cast<int>(::write(fd, bytes, count)));
}
int journaledFsync(int fd) {
    journal.calls.push_back("fsync " + std::to_string(fd));
    return answer("fsync", ::fsync(fd));
}
int journaledClose(int fd) {
    journal.calls.push_back("close " + std::to_string(fd));
    return answer("close", ::close(fd));
}
int journaledRename(const char* source, const char* destination) {
    journal.calls.push_back(std::string{"rename "} + source + " " + destination);
    return journal.failing == "rename" ? answer("rename", 0) : ::rename(source, destination);
}
constexpr AtomicWriteCalls kJournaledCalls{journaledWrite, journaledFsync, journaledClose, journaledRename};

std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator{folder}) names.insert(entry.path().filename());
    return names;
}

// A crash or a power cut after the rename must find the new bytes on disk:
// they are written and flushed, and the file closed, before the new name is
// put in place, all through the one descriptor of a temporary file beside it.
TEST_F(PosixFileSystemTest, FlushesAndClosesTheWrittenFileBeforeRenamingIt) {
    journal = {};
    PosixFileSystem journaled{kJournaledCalls};
    const std::string target = temporary / "file";
    ASSERT_TRUE(journaled.writeTextAtomically(target, "new\n"));
    EXPECT_EQ(journaled.readFile(target, 64), "new\n");
    ASSERT_EQ(journal.calls.size(), 4U) << ::testing::PrintToString(journal.calls);
    const auto fd = journal.calls[0].substr(journal.calls[0].find(' ') + 1);
    EXPECT_EQ(std::vector(journal.calls.begin(), journal.calls.begin() + 3),
              (std::vector<std::string>{"write " + fd, "fsync " + fd, "close " + fd}));
    const auto& rename = journal.calls[3];
    EXPECT_TRUE(rename.starts_with("rename " + target + ".")) << rename;
    EXPECT_TRUE(rename.ends_with(" " + target)) << rename;
}

TEST_F(PosixFileSystemTest, AFailedWriteLeavesTheFileAsItWasAndNoTemporaryFile) {
    const auto before = namesIn(temporary.path());
    for (const char* failing : {"write", "fsync", "close", "rename"}) {
        SCOPED_TRACE(failing);
        journal = {.calls = {}, .failing = failing};
        PosixFileSystem journaled{kJournaledCalls};
        EXPECT_FALSE(journaled.writeTextAtomically(temporary / "file", "new\n"));
        EXPECT_EQ(journaled.readFile(temporary / "file", 64), "old\n");
        EXPECT_EQ(namesIn(temporary.path()), before);
        const bool renamed =
            std::ranges::any_of(journal.calls, [](const std::string& call) { return call.starts_with("rename"); });
        EXPECT_EQ(renamed, journal.failing == "rename") << "nothing unflushed is put in place";
    }
}

TEST_F(PosixFileSystemTest, ANewWriteClearsWhatKilledWritesLeftAndNothingElse) {
    const auto touch = [](const std::string& path) { std::ofstream{path} << "x"; };
    for (const char* name : {"file.AbC123", "file.000000", "file.zzzzzz"}) touch(temporary / name);
    const std::vector<std::string> kept = {"file.keep", "file.AbC12", "file.AbC1234", "file.AbC-23", "other.AbC123"};
    for (const auto& name : kept) touch(temporary / name);
    fs::create_directory(temporary / "file.Dir123");
    fs::create_symlink(temporary / "folder", temporary / "file.Lnk123");

    ASSERT_TRUE(files.writeTextAtomically(temporary / "file", "new\n"));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator{temporary.path()}) names.push_back(entry.path().filename());
    std::ranges::sort(names);
    std::vector<std::string> expected = kept;
    expected.insert(expected.end(), {"dangling", "file", "file.Dir123", "file.Lnk123", "folder", "link to folder"});
    std::ranges::sort(expected);
    EXPECT_EQ(names, expected);
}

TEST_F(PosixFileSystemTest, ReadsOnlyRegularFilesUpToTheLimit) {
    EXPECT_EQ(files.readFile(temporary / "file", 4), "old\n");
    EXPECT_EQ(files.readFile(temporary / "file", 3), std::nullopt);
    EXPECT_EQ(files.readFile(temporary / "folder", 64), std::nullopt);
    EXPECT_EQ(files.readFile("/dev/null", 64), std::nullopt);
    EXPECT_EQ(files.readFile(temporary / "missing", 64), std::nullopt);
    std::ofstream{temporary / "binary", std::ios::binary} << std::string{"\xE9\0\xFF", 3};
    EXPECT_EQ(files.readFile(temporary / "binary", 64), (std::string{"\xE9\0\xFF", 3})) << "bytes as they are";
}

TEST_F(PosixFileSystemTest, MovesOnlyOntoNothingAndReplacesInOneStep) {
    std::ofstream{temporary / "incoming"} << "incoming\n";
    EXPECT_FALSE(files.moveItem(temporary / "incoming", temporary / "file")) << "a move never overwrites";
    EXPECT_EQ(files.readFile(temporary / "file", 64), "old\n");
    EXPECT_TRUE(files.replaceItem(temporary / "file", temporary / "incoming"));
    EXPECT_EQ(files.readFile(temporary / "file", 64), "incoming\n");
    EXPECT_FALSE(files.exists(temporary / "incoming"));
    EXPECT_TRUE(files.moveItem(temporary / "file", temporary / "moved"));
    EXPECT_FALSE(files.exists(temporary / "file"));
}

TEST_F(PosixFileSystemTest, RemovesATreeWithoutFollowingLinksOutOfIt) {
    fs::create_directories(temporary / "tree/inner");
    std::ofstream{temporary / "tree/inner/x"} << "x";
    fs::create_directory_symlink(temporary / "folder", temporary / "tree/inner/out");
    std::ofstream{temporary / "folder/keep"} << "keep";
    EXPECT_TRUE(files.removeItem(temporary / "tree"));
    EXPECT_FALSE(files.exists(temporary / "tree"));
    EXPECT_TRUE(files.exists(temporary / "folder/keep"));
    EXPECT_FALSE(files.removeItem(temporary / "tree"));
}

}  // namespace
}  // namespace tvl
