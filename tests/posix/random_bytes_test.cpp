#include "posix/random_bytes.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstddef>

#if !defined(__APPLE__)
namespace {

std::atomic<std::size_t> largestAsked{0};

}  // namespace

// Stands in for the system's, refusing more than 256 bytes a call as Darwin's
// does: glibc's refuses too, but its refusal is hidden by the fallback.
extern "C" int getentropy(void* buffer, std::size_t length) {
    std::size_t largest = largestAsked.load();
    while (length > largest && !largestAsked.compare_exchange_weak(largest, length)) {}
    if (length > 256) {
        errno = EIO;
        return -1;
    }
    using Getentropy = int (*)(void*, std::size_t);
    static const auto system = reinterpret_cast<Getentropy>(::dlsym(RTLD_NEXT, "getentropy"));
    return system != nullptr ? system(buffer, length) : -1;
}
#endif

namespace tvl {
namespace {

TEST(RandomBytes, FillsEveryBytePastWhatOneCallGives) {
    // Zero-filled, with a tail past two calls of 256: a part left out stays all zero.
    std::array<std::uint8_t, 600> bytes{};
    fillWithRandomBytes(bytes);
    for (std::size_t offset = 0; offset < bytes.size(); offset += 40) {
        const auto part = std::span{bytes}.subspan(offset, std::min<std::size_t>(40, bytes.size() - offset));
        EXPECT_TRUE(std::ranges::any_of(part, [](std::uint8_t byte) { return byte != 0; })) << "at " << offset;
    }
#if !defined(__APPLE__)
    EXPECT_LE(largestAsked.load(), 256U) << "more than getentropy gives in one call";
#endif
}

}  // namespace
}  // namespace tvl
