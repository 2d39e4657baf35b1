#include "return/permission_notice.hpp"

#include <utility>

#include "finder/folder_operations.hpp"
#include "l10n/localize.hpp"

namespace tvl {

namespace {

// However often the program is activated, the notice comes at most this often.
constexpr double kPermissionAlertInterval = 30.0;
// The caller's request to open the home folder goes out before the alert comes up.
constexpr double kModalDelay = 0.2;
// A file manager that never reports having the folder keeps the notice away no longer than this.
constexpr double kFolderReportWaitLimit = 3.0;

}  // namespace

// An alert between its scheduling and its modal run: it comes up once its
// delay has passed and the file manager has the folder that goes with it.
// The closures that wait hold it, and with it the alert, not the notice.
struct PermissionNotice::ScheduledAlert {
    std::unique_ptr<Alert> alert;
    Application& application;
    Workspace& workspace;
    bool delayPassed = false;
    bool folderAwaited = false;
    // The file manager's window is behind the program until the alert is answered.
    bool openedBehind = false;
    bool shown = false;

    void showWhenReady() {
        if (shown || !delayPassed || folderAwaited) return;
        shown = true;
        // Activated right before the modal run, not when scheduled: the file
        // manager may have come to the front meanwhile, and an alert of a
        // program that is no longer active would come up behind its window.
        application.bringForward();
        alert->showThen([behind = openedBehind, &files = workspace] {
            if (behind) files.bringFileManagerForward();
        });
    }
    void folderReported() {
        folderAwaited = false;
        showWhenReady();
    }
};

void PermissionNotice::showPermissionAlertOnce() {
    // Counted from when an alert was scheduled; a clock set back keeps the window shut.
    if (timeIntervalSince(services.clock.now(), lastPermissionAlertAt) < kPermissionAlertInterval) return;
    lastPermissionAlertAt = services.clock.now();

    auto alert = services.alerts.makeAlert();
    alert->setMessageText(localize(services.languages, kTexts.permissionMessage));
    alert->setInformativeText(localize(services.languages, kTexts.permissionInformative));
    alert->addButtonWithTitle(localize(services.languages, kTexts.permissionButton));
    const auto scheduled = std::make_shared<ScheduledAlert>(ScheduledAlert{
        .alert = std::move(alert), .application = services.application, .workspace = services.workspace});
    awaitingFolder = scheduled;
    services.dispatch.asyncAfter(kModalDelay, [scheduled] {
        scheduled->delayPassed = true;
        scheduled->showWhenReady();
    });
}

void PermissionNotice::openFallbackFolder(const std::string& path, const ActivationToken& token) {
    const auto scheduled = std::exchange(awaitingFolder, nullptr);
    if (!scheduled) return openFolder(services.workspace, path, token);
    // Awaited before the request goes out, whenever the platform reports it.
    scheduled->folderAwaited = true;
    if (!services.workspace.openFolderLocationBehind(directoryLocation(path), token,
                                                     [scheduled] { scheduled->folderReported(); })) {
        scheduled->folderAwaited = false;
        return openFolder(services.workspace, path, token);
    }
    scheduled->openedBehind = true;
    services.dispatch.asyncAfter(kFolderReportWaitLimit, [scheduled] { scheduled->folderReported(); });
}

}  // namespace tvl
