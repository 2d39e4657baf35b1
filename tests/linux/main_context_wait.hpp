#pragma once

#include <glib.h>

#include <chrono>
#include <functional>

#include "glib_session/glib_ref.hpp"

namespace tvl::test {

// Runs the default main context until `done` holds or `limit` has passed;
// answers whether it held. Never a fixed sleep: it returns as soon as it can.
inline bool iterateUntil(const std::function<bool()>& done,
                         std::chrono::steady_clock::duration limit = std::chrono::seconds{10}) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Wakes the loop now and then, so a condition that changes on another thread is seen.
    AttachedSource wakeUp{g_timeout_source_new(10)};
    g_source_set_callback(
        wakeUp.get(), [](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr, nullptr);
    g_source_attach(wakeUp.get(), nullptr);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        g_main_context_iteration(nullptr, TRUE);
    }
    return true;
}

}  // namespace tvl::test
