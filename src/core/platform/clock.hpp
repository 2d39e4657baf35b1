#pragma once

#include <chrono>

namespace tvl {

// A wall-clock instant, to the microsecond. The wall clock, not a monotonic
// one: the return flow and the permission notice must notice when the user
// sets the clock back. Whole microseconds keep differences exact, so an
// interval of exactly 0.9 s reads as 0.9.
using Instant = std::chrono::time_point<std::chrono::system_clock, std::chrono::microseconds>;

// Earlier than any real time (the year 1): stands for "never".
inline constexpr Instant distantPast{std::chrono::microseconds{-62'135'596'800'000'000}};

// first minus second, in seconds; negative when first is the earlier one.
inline double timeIntervalSince(Instant first, Instant second) {
    return std::chrono::duration<double>{first - second}.count();
}

inline Instant instantAfter(Instant instant, double seconds) {
    return instant + std::chrono::round<std::chrono::microseconds>(std::chrono::duration<double>{seconds});
}

class Clock {
public:
    virtual ~Clock() = default;
    virtual Instant now() const = 0;
};

}  // namespace tvl
