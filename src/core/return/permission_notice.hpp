#pragma once

#include "platform/clock.hpp"
#include "platform/services.hpp"

namespace tvl {

// The notice that the user has not let the program control the file manager.
// Main thread only.
class PermissionNotice {
public:
    explicit PermissionNotice(Services services) : services{services} {}

    // Schedules the notice, unless one was scheduled less than 30 s ago.
    void showPermissionAlertOnce();

private:
    Instant lastPermissionAlertAt = distantPast;
    const Services services;
};

}  // namespace tvl
