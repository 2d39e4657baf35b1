#include "posix/no_replace_move.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/file_contents.hpp"
#include "support/temporary_directory.hpp"

namespace tvl {
namespace {

using test::contentsOf;

namespace fs = std::filesystem;

int refusedAsInvalid(const char*, const char*) {
    errno = EINVAL;
    return -1;
}
int missingCall(const char*, const char*) {
    errno = ENOSYS;
    return -1;
}
int noHardLinks(const char*, const char*) {
    errno = EPERM;
    return -1;
}

// File systems that refuse the no-replace rename, as FUSE ones (bindfs),
// NFS, 9p and others do, and some that have no hard links either.
TEST(MoveWithoutReplacing, WorksWhereTheSystemRefusesTheNoReplaceRename) {
    struct Row {
        const char* name;
        NoReplaceMoveCalls calls;
    };
    const auto system = systemNoReplaceMoveCalls();
    const Row rows[] = {
        {"the system's own calls", system},
        {"the flag refused with EINVAL", {refusedAsInvalid, system.link, system.unlink, system.rename}},
        {"no renameat2 at all", {missingCall, system.link, system.unlink, system.rename}},
        {"no hard links either", {refusedAsInvalid, noHardLinks, system.unlink, system.rename}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const test::TemporaryDirectory temporary;
        const std::string source = temporary / "last-folder.tmp";
        const std::string destination = temporary / "last-folder.txt";
        std::ofstream{source} << "/first\n";
        ASSERT_TRUE(moveWithoutReplacing(source, destination, row.calls));
        EXPECT_EQ(contentsOf(destination), "/first\n");
        EXPECT_FALSE(fs::exists(source));

        std::ofstream{source} << "/second\n";
        EXPECT_FALSE(moveWithoutReplacing(source, destination, row.calls)) << "a move never overwrites";
        EXPECT_EQ(contentsOf(destination), "/first\n");
        EXPECT_EQ(contentsOf(source), "/second\n");
    }
}

TEST(MoveWithoutReplacing, OtherErrorsAreFailures) {
    const test::TemporaryDirectory temporary;
    const auto system = systemNoReplaceMoveCalls();
    EXPECT_FALSE(moveWithoutReplacing(temporary / "missing", temporary / "target", system));
    EXPECT_FALSE(moveWithoutReplacing(temporary / "missing", temporary / "target",
                                      {refusedAsInvalid, system.link, system.unlink, system.rename}));
    EXPECT_FALSE(fs::exists(temporary / "target"));
}

}  // namespace
}  // namespace tvl
