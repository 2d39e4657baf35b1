#include "app/app_delegate.hpp"
#include "app/main_menu.hpp"
#include "platform/file_location.hpp"

namespace tvl {

void AppDelegate::setupMenu() { services.application.setMainMenu(makeMainMenu(services.languages)); }

void AppDelegate::menuOpenLast(const ActivationToken& token) {
    // One at a time: a request while the last one still waits for the file
    // manager is dropped, as is a repeat within the debounce interval; so is
    // its token, which no later request may take over.
    if (openLastPending || !openLastCommand.accept(services.clock.now())) {
        return services.workspace.discardToken(token);
    }
    // The next trigger of the return flow passes the debounce however recent the last one was.
    lastHandledAt = distantPast;
    forceOpenSaved(token);
}

void AppDelegate::forceOpenSaved(const ActivationToken& token) {
    if (const auto saved = store.load(); saved && isDir(*saved)) return openFolder(*saved, token);
    // Asked off the main thread: a slow or hung file manager must not hold
    // the loop, or every later start and command would wait behind it.
    openLastPending = true;
    services.dispatch.asyncGlobal(QualityOfService::userInitiated, [weak = weak_from_this(), token] {
        const auto self = weak.lock();
        if (!self) return;
        // A refused permission is just a missing answer; the notice is the return flow's.
        auto finder = self->queryFinderFrontPathDetailed().path;
        self->services.dispatch.async([self, finder = std::move(finder), token] {
            self->openFrontFolderElseHome(finder, token);
        });
    });
}

void AppDelegate::openFrontFolderElseHome(const std::optional<std::string>& finder, const ActivationToken& token) {
    openLastPending = false;
    if (finder && isDir(*finder)) {
        // Saved first; opened even when the save failed.
        store.save(*finder);
        return openFolder(*finder, token);
    }
    // The home folder is never remembered.
    openFolder(services.process.homeDirectory(), token);
}

void AppDelegate::menuOpenNew(const ActivationToken& token) {
    if (!newWindowCommand.accept(services.clock.now())) return services.workspace.discardToken(token);
    openNewWindow(token);
}

void AppDelegate::openNewWindow(const ActivationToken& token) {
    services.workspace.openNewWindow(directoryLocation(services.process.homeDirectory()), token);
}

}  // namespace tvl
