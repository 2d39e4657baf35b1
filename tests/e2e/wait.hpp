#pragma once

#include <chrono>
#include <thread>

namespace tvl::e2e {

using namespace std::chrono_literals;

// Polls `condition` until it holds or `timeout` has passed; answers whether it held.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

// Lets real time pass up to `instant`: only for rules that are about time
// itself, such as the debounce, never in place of waiting for an event.
inline void waitUntilInstant(std::chrono::steady_clock::time_point instant) { std::this_thread::sleep_until(instant); }

}  // namespace tvl::e2e
