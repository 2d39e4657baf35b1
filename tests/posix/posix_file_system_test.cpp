#include "platform/posix/posix_file_system.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
        {temporary / "folder", true, true},          {temporary / "link to folder", true, true},
        {temporary / "file", false, true},           {temporary / "dangling", false, true},
        {temporary / "missing", false, false},       {"", false, false},
        {temporary / "file/below a file", false, false},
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
    EXPECT_EQ(files.readText(temporary / "file"), "new \u00E9\n");
    EXPECT_FALSE(files.writeTextAtomically(temporary / "missing/file", "x"));
    EXPECT_EQ(std::distance(fs::directory_iterator{temporary.path()}, fs::directory_iterator{}), 4)
        << "no temporary file left beside the target";
}

TEST_F(PosixFileSystemTest, MovesOnlyOntoNothingAndReplacesInOneStep) {
    std::ofstream{temporary / "incoming"} << "incoming\n";
    EXPECT_FALSE(files.moveItem(temporary / "incoming", temporary / "file")) << "a move never overwrites";
    EXPECT_EQ(files.readText(temporary / "file"), "old\n");
    EXPECT_TRUE(files.replaceItem(temporary / "file", temporary / "incoming"));
    EXPECT_EQ(files.readText(temporary / "file"), "incoming\n");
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
