#include "platform/posix/atomic_write_calls.hpp"

#include <stdio.h>
#include <unistd.h>

namespace tvl {

AtomicWriteCalls systemAtomicWriteCalls() {
    return {.write = ::write, .fsync = ::fsync, .close = ::close, .rename = ::rename};
}

}  // namespace tvl
