#include "return/permission_notice.hpp"

#include <memory>

#include "l10n/localize.hpp"

namespace tvl {

namespace {

// However often the program is activated, the notice comes at most this often.
constexpr double kPermissionAlertInterval = 30.0;
// The caller's request to open the home folder goes out before the alert comes up.
constexpr double kModalDelay = 0.2;

}  // namespace

void PermissionNotice::showPermissionAlertOnce() {
    // Counted from when an alert was scheduled; a clock set back keeps the window shut.
    if (timeIntervalSince(services.clock.now(), lastPermissionAlertAt) < kPermissionAlertInterval) return;
    lastPermissionAlertAt = services.clock.now();

    std::shared_ptr<Alert> alert = services.alerts.makeAlert();
    alert->setMessageText(localize(services.languages, kTexts.permissionMessage));
    alert->setInformativeText(localize(services.languages, kTexts.permissionInformative));
    alert->addButtonWithTitle(localize(services.languages, kTexts.permissionButton));
    // Activated right before the modal run, not now: opening the home folder
    // brings the file manager to the front, and an alert of a program that is
    // no longer active would come up behind its window. The closure holds the
    // alert and the application, not the notice; it lives until the modal
    // run has ended.
    services.dispatch.asyncAfter(kModalDelay, [alert, &application = services.application] {
        application.bringForward();
        alert->show();
    });
}

}  // namespace tvl
