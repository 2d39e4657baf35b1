#include "store/last_folder_store.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>
#include <sstream>
#include <string_view>

#include "posix/file_times.hpp"
#include "posix/posix_file_system.hpp"
#include "support/fake_process.hpp"
#include "support/file_contents.hpp"
#include "support/temporary_directory.hpp"
#include "text/trimming.hpp"

namespace tvl {
namespace {

using test::contentsOf;

namespace fs = std::filesystem;

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream{path, std::ios::binary} << bytes; }

class LastFolderStoreTest : public ::testing::Test {
protected:
    LastFolderStore storeIn(const std::string& directory) {
        process.environment["TVL_DATA_DIR"] = directory;
        return LastFolderStore{files, process};
    }
    std::string lastFolderFile() const { return dataDir + "/last-folder.txt"; }

    test::TemporaryDirectory temporary;
    std::string dataDir = temporary / "data";
    PosixFileSystem files;
    test::FakeProcess process;
};

TEST_F(LastFolderStoreTest, SavesTheTrimmedPathAndOneLineFeed) {
    struct Row {
        const char* name;
        std::string saved;
        std::string fileBytes;
    };
    const Row rows[] = {
        {"plain", "/Users/a", "/Users/a\n"},
        {"leading spaces and a trailing line feed", "  /Users/a b\n", "/Users/a b\n"},
        {"inner line break kept", "\t/a\n/b\r\n", "/a\n/b\n"},
        {"not a folder, not checked", "/no/such/place", "/no/such/place\n"},
        {"non-ASCII", "/Users/\u00E9t\u00E9 \u6587\u4EF6", "/Users/\u00E9t\u00E9 \u6587\u4EF6\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto store = storeIn(dataDir);
        ASSERT_TRUE(store.save(row.saved));
        EXPECT_EQ(contentsOf(lastFolderFile()), row.fileBytes);
        EXPECT_EQ(store.load(), trimmed(row.saved));
        EXPECT_FALSE(fs::exists(dataDir + "/last-folder.tmp"));
    }
}

TEST_F(LastFolderStoreTest, RefusesBlankPathsBeforeCreatingAnything) {
    for (const std::string blank : {"", "   ", " \t\r\n\n", "\u3000\u2028"}) {
        SCOPED_TRACE(blank);
        auto store = storeIn(dataDir + "/deeper");
        EXPECT_FALSE(store.save(blank));
        EXPECT_FALSE(fs::exists(dataDir));
    }
}

TEST_F(LastFolderStoreTest, ReadsWhatItFindsOrNothing) {
    struct Row {
        const char* name;
        std::string fileBytes;
        std::optional<std::string> loaded;
    };
    const Row rows[] = {
        {"path and line feed", "/a\n", "/a"},
        {"carriage return and line feed", "/a\r\n", "/a"},
        {"two lines keep their break", "/a\n/b\n", "/a\n/b"},
        {"only line ends and spaces", "\n \n\r\n", std::nullopt},
        {"empty", "", std::nullopt},
        {"not UTF-8", "/caf\xE9\n", std::nullopt},
        {"overlong slash", "\xC0\xAF\n", std::nullopt},
        // The system would stop at the NUL and name another folder.
        {"a NUL inside", std::string{"/a/B\0/nonexistent\n", 18}, std::nullopt},
        {"as large as allowed", std::string(65535, 'a') + "\n", std::string(65535, 'a')},
        {"one byte larger", std::string(65536, 'a') + "\n", std::nullopt},
    };
    fs::create_directories(dataDir);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(lastFolderFile(), row.fileBytes);
        EXPECT_EQ(storeIn(dataDir).load(), row.loaded);
    }
}

TEST_F(LastFolderStoreTest, NoFileOrADirectoryInItsPlaceReadsAsNothing) {
    EXPECT_EQ(storeIn(dataDir).load(), std::nullopt);
    fs::create_directories(lastFolderFile());
    EXPECT_EQ(storeIn(dataDir).load(), std::nullopt);
}

TEST_F(LastFolderStoreTest, AnythingButARegularFileReadsAsNothingAtOnce) {
    fs::create_directories(dataDir);
    ASSERT_EQ(::mkfifo(lastFolderFile().c_str(), 0600), 0);
    // Bounded, so that a load stuck in open() fails the test instead of
    // hanging it; a writer then lets it go.
    auto loaded = std::async(std::launch::async, [this] { return storeIn(dataDir).load(); });
    const bool returned = loaded.wait_for(std::chrono::seconds{10}) == std::future_status::ready;
    if (!returned) ::close(::open(lastFolderFile().c_str(), O_WRONLY));
    EXPECT_TRUE(returned) << "a FIFO in its place blocks the load";
    EXPECT_EQ(loaded.get(), std::nullopt);

    fs::remove(lastFolderFile());
    fs::create_symlink("/dev/zero", lastFolderFile());
    EXPECT_EQ(storeIn(dataDir).load(), std::nullopt);

    fs::remove(lastFolderFile());
    writeFile(dataDir + "/target", "/linked\n");
    fs::create_symlink(dataDir + "/target", lastFolderFile());
    EXPECT_EQ(storeIn(dataDir).load(), "/linked") << "a link to a regular file is followed";
}

TEST_F(LastFolderStoreTest, RefusesToSaveWhatItCouldNotLoad) {
    struct Row {
        const char* name;
        std::string path;
    };
    const Row rows[] = {
        {"not UTF-8", "/home/u/caf\xE9"},
        {"a NUL inside", std::string{"/home/u/B\0/x", 13}},
        {"longer than a last-folder file may be", "/" + std::string(65535, 'a')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto store = storeIn(dataDir);
        EXPECT_FALSE(store.save(row.path));
        EXPECT_FALSE(fs::exists(dataDir));
    }
}

TEST_F(LastFolderStoreTest, NewFilesGetTheModeTheUmaskAllows) {
    struct Row {
        mode_t umask;
        fs::perms mode;
    };
    using fs::perms;
    const Row rows[] = {
        {077, perms::owner_read | perms::owner_write},
        {022, perms::owner_read | perms::owner_write | perms::group_read | perms::others_read},
        {002, perms::owner_read | perms::owner_write | perms::group_read | perms::group_write | perms::others_read},
    };
    const mode_t before = ::umask(022);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.umask);
        ::umask(row.umask);
        auto store = storeIn(dataDir);
        ASSERT_TRUE(store.save("/a"));
        ASSERT_TRUE(store.save("/b")) << "the replacing save too";
        EXPECT_EQ(fs::status(lastFolderFile()).permissions(), row.mode);
        fs::remove_all(dataDir);
    }
    ::umask(before);
}

TEST_F(LastFolderStoreTest, KeepsTheDataDirectoryItWasMadeWith) {
    auto store = storeIn(dataDir);
    process.environment["TVL_DATA_DIR"] = temporary / "later";
    ASSERT_TRUE(store.save("/a"));
    EXPECT_EQ(contentsOf(lastFolderFile()), "/a\n");
    EXPECT_FALSE(fs::exists(temporary / "later"));
    EXPECT_EQ(store.load(), "/a");
}

TEST_F(LastFolderStoreTest, UnreadableFileReadsAsNothing) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads files whatever their mode";
    fs::create_directories(dataDir);
    writeFile(lastFolderFile(), "/a\n");
    fs::permissions(lastFolderFile(), fs::perms::none);
    EXPECT_EQ(storeIn(dataDir).load(), std::nullopt);
}

TEST_F(LastFolderStoreTest, FirstSaveMovesLaterSavesReplaceAndCreateMissingParents) {
    auto store = storeIn(dataDir + "/one/two");
    ASSERT_TRUE(store.save("/first"));
    struct stat first {};
    ::stat((dataDir + "/one/two/last-folder.txt").c_str(), &first);
    ASSERT_TRUE(store.save("/second"));
    struct stat second {};
    ::stat((dataDir + "/one/two/last-folder.txt").c_str(), &second);
    EXPECT_NE(first.st_ino, second.st_ino) << "a save replaces the file, it never writes into it";
    EXPECT_EQ(store.load(), "/second");
    EXPECT_EQ(std::distance(fs::directory_iterator{dataDir + "/one/two"}, fs::directory_iterator{}), 1);
}

TEST_F(LastFolderStoreTest, DataDirectoryBelowARegularFileFailsAndChangesNothing) {
    writeFile(temporary / "file", "keep\n");
    auto store = storeIn(temporary / "file/data");
    EXPECT_FALSE(store.save("/a"));
    EXPECT_EQ(store.load(), std::nullopt);
    EXPECT_EQ(contentsOf(temporary / "file"), "keep\n");
}

TEST_F(LastFolderStoreTest, ARefusedReplacementKeepsTheOldFile) {
    // A directory where the file should be cannot be replaced by a file.
    fs::create_directories(lastFolderFile());
    writeFile(lastFolderFile() + "/inside", "x");
    auto store = storeIn(dataDir);
    EXPECT_FALSE(store.save("/a"));
    EXPECT_TRUE(fs::is_directory(lastFolderFile()));
    EXPECT_EQ(contentsOf(lastFolderFile() + "/inside"), "x");
}

// Well after the file's last change: its stamp then vouches for it.
Instant settledNow() {
    return std::chrono::time_point_cast<std::chrono::microseconds>(std::chrono::system_clock::now()) +
           std::chrono::seconds{60};
}

TEST_F(LastFolderStoreTest, AFileChangedBehindItsBackIsStillSeenWithoutReadingItEachTime) {
    struct Row {
        const char* name;
        void (*change)(const std::string& file);
        std::optional<std::string> seen;
    };
    const Row rows[] = {
        {"rewritten in place, the same size", [](const std::string& file) { writeFile(file, "/b\n"); }, "/b"},
        {"replaced by a rename",
         [](const std::string& file) {
             writeFile(file + ".new", "/c\n");
             fs::rename(file + ".new", file);
         },
         "/c"},
        {"rewritten, then its modification time set back",
         [](const std::string& file) {
             struct stat before {};
             ::stat(file.c_str(), &before);
             writeFile(file, "/d\n");
             const timespec times[2] = {accessTime(before), modificationTime(before)};
             ::utimensat(AT_FDCWD, file.c_str(), times, 0);
         },
         "/d"},
        {"removed", [](const std::string& file) { fs::remove(file); }, std::nullopt},
        {"a folder in its place",
         [](const std::string& file) {
             fs::remove(file);
             fs::create_directory(file);
         },
         std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        writeFile(lastFolderFile(), "/a\n");
        auto store = storeIn(dataDir);
        EXPECT_EQ(store.loadUnlessUnchanged(settledNow()), "/a");
        EXPECT_EQ(store.loadUnlessUnchanged(settledNow()), "/a");
        row.change(lastFolderFile());
        EXPECT_EQ(store.loadUnlessUnchanged(settledNow()), row.seen);
    }
}

// The real file system, but every stamp the same, as on a file system whose
// timestamps are too coarse to tell two writes apart; it counts reads.
class UnchangingStampFileSystem final : public FileSystem {
public:
    explicit UnchangingStampFileSystem(FileStamp stamp) : stamp{stamp} {}

    bool isDirectory(const std::string& path) const override { return real.isDirectory(path); }
    bool exists(const std::string& path) const override { return real.exists(path); }
    bool createDirectories(const std::string& path) override { return real.createDirectories(path); }
    std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes) const override {
        ++reads;
        return real.readFile(path, maxBytes);
    }
    std::optional<FileStamp> stampOf(const std::string& path) const override {
        return real.stampOf(path) ? std::optional{stamp} : std::nullopt;
    }
    bool writeTextAtomically(const std::string& path, const std::string& text) override {
        return real.writeTextAtomically(path, text);
    }
    bool moveItem(const std::string& source, const std::string& destination) override {
        return real.moveItem(source, destination);
    }
    bool replaceItem(const std::string& destination, const std::string& replacement) override {
        return real.replaceItem(destination, replacement);
    }
    bool removeItem(const std::string& path) override { return real.removeItem(path); }

    mutable int reads = 0;

private:
    PosixFileSystem real;
    FileStamp stamp;
};

TEST_F(LastFolderStoreTest, AStampTooCloseToTheFilesChangeIsNotTrustedAndASaveForgetsIt) {
    const Instant changed{std::chrono::seconds{1'800'000'000}};
    UnchangingStampFileSystem coarse{{.device = 1,
                                      .inode = 2,
                                      .size = 3,
                                      .modifiedNanoseconds = 0,
                                      .changedNanoseconds = changed.time_since_epoch().count() * 1000}};
    process.environment["TVL_DATA_DIR"] = dataDir;
    LastFolderStore store{coarse, process};
    fs::create_directories(dataDir);
    writeFile(lastFolderFile(), "/a\n");

    // Within the same tick as the change: a write after the read could leave the stamp as it is.
    const auto soon = changed + std::chrono::seconds{1};
    EXPECT_EQ(store.loadUnlessUnchanged(soon), "/a");
    writeFile(lastFolderFile(), "/b\n");
    EXPECT_EQ(store.loadUnlessUnchanged(soon), "/b");
    EXPECT_EQ(coarse.reads, 2);

    // A clock set back, before the change: read each time too.
    const auto before = changed - std::chrono::seconds{60};
    EXPECT_EQ(store.loadUnlessUnchanged(before), "/b");
    EXPECT_EQ(coarse.reads, 3);

    // Long after it, one read vouches for the file until its stamp changes.
    const auto later = changed + std::chrono::seconds{60};
    EXPECT_EQ(store.loadUnlessUnchanged(later), "/b");
    EXPECT_EQ(store.loadUnlessUnchanged(later), "/b");
    EXPECT_EQ(coarse.reads, 4);

    ASSERT_TRUE(store.save("/c"));
    EXPECT_EQ(store.loadUnlessUnchanged(later), "/c");
    EXPECT_EQ(coarse.reads, 5);
}

}  // namespace
}  // namespace tvl
