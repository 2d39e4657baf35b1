#include "posix/atomic_write_calls.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace tvl {

namespace {

// Darwin's fsync hands the data to the drive, which may hold it in its cache
// past a power cut; F_FULLFSYNC has the drive write it out. A file system that
// cannot do that refuses the request, and fsync is what it offers instead.
int flushToStorage(int fd) {
#if defined(__APPLE__)
    if (::fcntl(fd, F_FULLFSYNC) == 0) return 0;
#endif
    return ::fsync(fd);
}

}  // namespace

AtomicWriteCalls systemAtomicWriteCalls() {
    return {.write = ::write, .fsync = flushToStorage, .close = ::close, .rename = ::rename};
}

}  // namespace tvl
