#include "app/app_delegate.hpp"
#include "app/main_menu.hpp"

namespace tvl {

void AppDelegate::setupMenu() { services.application.setMainMenu(makeMainMenu(services.languages)); }

void AppDelegate::menuOpenLast() {
    // The next trigger of the return flow passes the debounce however recent the last one was.
    lastHandledAt = distantPast;
    forceOpenSaved();
}

void AppDelegate::forceOpenSaved() {
    if (const auto saved = store.load(); saved && isDir(*saved)) return openFolder(*saved);
    // Here on the main thread, which waits: the user asked for a folder now.
    // A refused permission is just a missing answer; the notice is the return flow's.
    if (const auto finder = queryFinderFrontPathDetailed().path; finder && isDir(*finder)) {
        // Saved first; opened even when the save failed.
        store.save(*finder);
        return openFolder(*finder);
    }
    // The home folder is never remembered.
    openFolder(services.process.homeDirectory());
}

void AppDelegate::menuOpenNew() { openNewWindow(); }

void AppDelegate::openNewWindow() { openFolder(services.process.homeDirectory()); }

}  // namespace tvl
