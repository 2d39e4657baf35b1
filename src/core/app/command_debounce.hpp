#pragma once

#include "platform/clock.hpp"

namespace tvl {

// Any peer on the bus can run a menu command (the tray, a dock, an action
// call), so a burst of one command counts once: a repeat sooner than the
// debounce interval after the last accepted run is dropped, not queued.
class CommandDebounce {
public:
    // Whether the command runs now; when it does, its next interval starts at `now`.
    bool accept(Instant now);

private:
    Instant lastAcceptedAt = distantPast;
};

}  // namespace tvl
