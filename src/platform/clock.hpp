#pragma once

#include <chrono>

namespace tvl {

// A wall-clock instant. The wall clock, not a monotonic one: the return flow
// and the permission notice must notice when the user sets the clock back.
using Instant = std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

// Earlier than any real time (about the year 1): stands for "never".
inline constexpr Instant distantPast{std::chrono::duration<double>{-62135596800.0}};

// first minus second, in seconds; negative when first is the earlier one.
inline double timeIntervalSince(Instant first, Instant second) {
    return (first - second).count();
}

class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
};

}  // namespace tvl
