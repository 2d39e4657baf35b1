#pragma once

#include <sys/stat.h>

#include <ctime>

namespace tvl {

// A file's times as each system's struct stat holds them: POSIX's st_mtim
// and st_ctim, which Darwin names st_mtimespec and st_ctimespec.
inline const timespec& modificationTime(const struct stat& status) {
#if defined(__APPLE__)
    return status.st_mtimespec;
#else
    return status.st_mtim;
#endif
}

inline const timespec& statusChangeTime(const struct stat& status) {
#if defined(__APPLE__)
    return status.st_ctimespec;
#else
    return status.st_ctim;
#endif
}

inline const timespec& accessTime(const struct stat& status) {
#if defined(__APPLE__)
    return status.st_atimespec;
#else
    return status.st_atim;
#endif
}

}  // namespace tvl
