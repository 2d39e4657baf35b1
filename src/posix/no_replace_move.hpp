#pragma once

#include <string>

namespace tvl {

// The system calls a move without replacing is made of; a test passes its
// own to stand in for a file system that refuses some of them. Each answers
// as the system call does: 0, or -1 with errno set.
struct NoReplaceMoveCalls {
    int (*renameNoReplace)(const char* source, const char* destination);
    int (*link)(const char* existing, const char* created);
    int (*unlink)(const char* path);
    int (*rename)(const char* source, const char* destination);
};

NoReplaceMoveCalls systemNoReplaceMoveCalls();

// Moves `source` to `destination` only when nothing is there. File systems
// that refuse the no-replace rename (FUSE ones such as bindfs, NFS, 9p) get
// a hard link and an unlink instead, which fails as atomically on an existing
// destination; a kill between the two leaves both names on one complete file.
bool moveWithoutReplacing(const std::string& source, const std::string& destination,
                          const NoReplaceMoveCalls& calls = systemNoReplaceMoveCalls());

}  // namespace tvl
