#include "posix/no_replace_move.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace tvl {

namespace {

int systemRenameNoReplace(const char* source, const char* destination) {
#if defined(__APPLE__)
    return ::renamex_np(source, destination, RENAME_EXCL);
#else
    return ::renameat2(AT_FDCWD, source, AT_FDCWD, destination, RENAME_NOREPLACE);
#endif
}

// The flag itself is refused (EINVAL), or the call is missing (ENOSYS, an
// old kernel or a sandbox); ENOTSUP where a system reports it so.
bool isUnsupported(int error) { return error == EINVAL || error == ENOSYS || error == ENOTSUP || error == EOPNOTSUPP; }

bool nothingAt(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) != 0 && errno == ENOENT;
}

}  // namespace

NoReplaceMoveCalls systemNoReplaceMoveCalls() {
    return {.renameNoReplace = systemRenameNoReplace, .link = ::link, .unlink = ::unlink, .rename = ::rename};
}

bool moveWithoutReplacing(const std::string& source, const std::string& destination, const NoReplaceMoveCalls& calls) {
    if (calls.renameNoReplace(source.c_str(), destination.c_str()) == 0) return true;
    if (!isUnsupported(errno)) return false;
    if (calls.link(source.c_str(), destination.c_str()) == 0) {
        // The destination is in place; a source that stays behind is only a
        // stray temporary file, which the next save replaces.
        calls.unlink(source.c_str());
        return true;
    }
    // A file system without hard links (EPERM on FAT, for one): a rename
    // after looking, which can replace only a file made in between.
    if (errno != EPERM && !isUnsupported(errno)) return false;
    return nothingAt(destination) && calls.rename(source.c_str(), destination.c_str()) == 0;
}

}  // namespace tvl
