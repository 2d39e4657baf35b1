#pragma once

#include <sys/types.h>

#include <cstddef>

namespace tvl {

// The system calls that put an atomic write's bytes in place, after the
// temporary file is made; a test passes its own to watch their order or to
// make one fail. Each answers as the system call does: -1 with errno set.
struct AtomicWriteCalls {
    ssize_t (*write)(int fd, const void* bytes, std::size_t count);
    // Onto the storage itself: the rename must never land before the data.
    int (*fsync)(int fd);
    int (*close)(int fd);
    int (*rename)(const char* source, const char* destination);
};

AtomicWriteCalls systemAtomicWriteCalls();

}  // namespace tvl
