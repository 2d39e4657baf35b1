#pragma once

#include <memory>
#include <string>

#include "platform/activation_token.hpp"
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
    // Opens the folder the refused return falls back to, right after
    // showPermissionAlertOnce. Where the platform reports when the file
    // manager has taken it, the window opens behind the program, the alert
    // waits for that report as well as for its delay, and the file manager
    // comes forward once the alert is answered.
    void openFallbackFolder(const std::string& path, const ActivationToken& token);

private:
    struct ScheduledAlert;

    Instant lastPermissionAlertAt = distantPast;
    // The alert the last call scheduled, until its folder is asked to open.
    std::shared_ptr<ScheduledAlert> awaitingFolder;
    const Services services;
};

}  // namespace tvl
