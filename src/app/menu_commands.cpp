#include "app/app_delegate.hpp"
#include "app/main_menu.hpp"

namespace tvl {

void AppDelegate::setupMenu() { services.application.setMainMenu(makeMainMenu(services.languages)); }

void AppDelegate::menuOpenLast() {
    // One at a time: a request while the last one still waits for the file
    // manager is dropped, as is a repeat within the debounce interval.
    if (openLastPending) return;
    if (!openLastCommand.accept(services.clock.now())) return;
    // The next trigger of the return flow passes the debounce however recent the last one was.
    lastHandledAt = distantPast;
    forceOpenSaved();
}

void AppDelegate::forceOpenSaved() {
    if (const auto saved = store.load(); saved && isDir(*saved)) return openFolder(*saved);
    // Asked off the main thread: a slow or hung file manager must not hold
    // the loop, or every later start and command would wait behind it.
    openLastPending = true;
    services.dispatch.asyncGlobal(QualityOfService::userInitiated, [weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        // A refused permission is just a missing answer; the notice is the return flow's.
        auto finder = self->queryFinderFrontPathDetailed().path;
        self->services.dispatch.async(
            [self, finder = std::move(finder)] { self->openFrontFolderElseHome(finder); });
    });
}

void AppDelegate::openFrontFolderElseHome(const std::optional<std::string>& finder) {
    openLastPending = false;
    if (finder && isDir(*finder)) {
        // Saved first; opened even when the save failed.
        store.save(*finder);
        return openFolder(*finder);
    }
    // The home folder is never remembered.
    openFolder(services.process.homeDirectory());
}

void AppDelegate::menuOpenNew() {
    if (!newWindowCommand.accept(services.clock.now())) return;
    openNewWindow();
}

void AppDelegate::openNewWindow() { openFolder(services.process.homeDirectory()); }

}  // namespace tvl
