#include "app/command_debounce.hpp"

#include "return/debounce_interval.hpp"

namespace tvl {

bool CommandDebounce::accept(Instant now) {
    const double elapsed = timeIntervalSince(now, lastAcceptedAt);
    // A clock set back (a negative interval) never locks a command out: the
    // user asked for it, and no later trigger would clear the lock.
    if (elapsed >= 0 && elapsed < kDebounceInterval) return false;
    lastAcceptedAt = now;
    return true;
}

}  // namespace tvl
