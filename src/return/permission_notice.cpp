#include <memory>

#include "app/app_delegate.hpp"
#include "l10n/localize.hpp"

namespace tvl {

namespace {

// However often the program is activated, the notice comes at most this often.
constexpr double kPermissionAlertInterval = 30.0;
// The caller's request to open the home folder goes out before the alert comes up.
constexpr double kModalDelay = 0.2;

}  // namespace

void AppDelegate::showPermissionAlertOnce() {
    // Counted from when an alert was scheduled; a clock set back keeps the window shut.
    if (timeIntervalSince(services.clock.now(), lastPermissionAlertAt) < kPermissionAlertInterval) return;
    lastPermissionAlertAt = services.clock.now();

    std::shared_ptr<Alert> alert = services.alerts.makeAlert();
    alert->setMessageText(localize(services.languages, kTexts.permissionMessage));
    alert->setInformativeText(localize(services.languages, kTexts.permissionInformative));
    alert->addButtonWithTitle(localize(services.languages, kTexts.permissionButton));
    services.application.activateIgnoringOtherApps();
    // The closure holds the alert and nothing else; it lives until its modal run has ended.
    services.dispatch.asyncAfter(kModalDelay, [alert] { alert->runModal(); });
}

}  // namespace tvl
