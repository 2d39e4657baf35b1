#include "posix/random_bytes.hpp"

#include <unistd.h>

#include <algorithm>
#include <random>

// Darwin declares getentropy here only; glibc in <unistd.h> as well.
#if defined(__APPLE__)
#include <sys/random.h>
#endif

namespace tvl {

namespace {

// The most that getentropy gives in one call, on every system that has it.
constexpr std::size_t kMostBytesPerCall = 256;

}  // namespace

void fillWithRandomBytes(std::span<std::uint8_t> bytes) {
    for (std::size_t offset = 0; offset < bytes.size(); offset += kMostBytesPerCall) {
        const auto part = bytes.subspan(offset, std::min(kMostBytesPerCall, bytes.size() - offset));
        if (::getentropy(part.data(), part.size()) == 0) continue;
        // Practically unreachable; still fresh values, not fixed ones.
        std::random_device device;
        for (auto& byte : part) byte = static_cast<std::uint8_t>(device());
    }
}

}  // namespace tvl
