#include "app/app_delegate.hpp"
#include "app/main_menu.hpp"
#include "platform/file_location.hpp"

namespace tvl {

void AppDelegate::setupMenu() { services.application.setMainMenu(makeMainMenu(services.languages)); }

void AppDelegate::menuOpenLast(const ActivationToken& token) {
    // The next trigger of the return flow passes the debounce however recent the last one was.
    lastHandledAt = distantPast;
    forceOpenSaved(token);
}

void AppDelegate::forceOpenSaved(const ActivationToken& token) {
    if (const auto saved = store.load(); saved && isDir(*saved)) return openFolder(*saved, token);
    // Here on the main thread, which waits: the user asked for a folder now.
    // A refused permission is just a missing answer; the notice is the return flow's.
    if (const auto finder = queryFinderFrontPathDetailed().path; finder && isDir(*finder)) {
        // Saved first; opened even when the save failed.
        store.save(*finder);
        return openFolder(*finder, token);
    }
    // The home folder is never remembered.
    openFolder(services.process.homeDirectory(), token);
}

void AppDelegate::menuOpenNew(const ActivationToken& token) { openNewWindow(token); }

void AppDelegate::openNewWindow(const ActivationToken& token) {
    services.workspace.openNewWindow(directoryLocation(services.process.homeDirectory()), token);
}

}  // namespace tvl
