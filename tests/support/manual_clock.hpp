#pragma once

#include "platform/clock.hpp"

namespace tvl::test {

// Starts at a round instant and moves only when a test says so.
class ManualClock final : public Clock {
public:
    static constexpr Instant kStart{std::chrono::seconds{1'800'000'000}};

    Instant now() const override { return current; }
    void set(Instant instant) { current = instant; }
    void advance(double seconds) { current = instantAfter(current, seconds); }

private:
    Instant current = kStart;
};

}  // namespace tvl::test
