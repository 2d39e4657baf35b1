#include "app/menu_commands.hpp"

#include "app/main_menu.hpp"
#include "finder/finder_query.hpp"
#include "platform/file_location.hpp"
#include "finder/folder_operations.hpp"

namespace tvl {

std::shared_ptr<MenuCommands> MenuCommands::make(Services services, std::shared_ptr<LastFolderStore> store,
                                                 std::shared_ptr<ReturnFlow> returns) {
    return std::shared_ptr<MenuCommands>{new MenuCommands{services, std::move(store), std::move(returns)}};
}

MenuCommands::MenuCommands(Services platformServices, std::shared_ptr<LastFolderStore> lastFolder,
                           std::shared_ptr<ReturnFlow> returnFlow)
    : store{std::move(lastFolder)}, returns{std::move(returnFlow)}, services{platformServices} {}

void MenuCommands::setupMenu() { services.application.setMainMenu(makeMainMenu(services.languages)); }

void MenuCommands::menuOpenLast(const ActivationToken& token) {
    // One at a time: a request while the last one still waits for the file
    // manager is dropped, as is a repeat within the debounce interval; so is
    // its token, which no later request may take over.
    if (openLastPending || !openLastCommand.accept(services.clock.now())) {
        return services.workspace.discardToken(token);
    }
    returns->forgetLastTrigger();
    forceOpenSaved(token);
}

void MenuCommands::forceOpenSaved(const ActivationToken& token) {
    if (const auto saved = store->load(); saved && isDir(services.files, *saved)) {
        return openFolder(services.workspace, *saved, token);
    }
    // Asked off the main thread: a slow or hung file manager must not hold
    // the loop, or every later start and command would wait behind it.
    openLastPending = true;
    services.dispatch.asyncGlobal(QualityOfService::userInitiated, [weak = weak_from_this(), token] {
        const auto self = weak.lock();
        if (!self) return;
        // A refused permission is just a missing answer; the notice is the return flow's.
        auto finder = queryFinderFrontPathDetailed(self->services.frontFolder).path;
        self->services.dispatch.async([self, finder = std::move(finder), token] {
            self->openFrontFolderElseHome(finder, token);
        });
    });
}

void MenuCommands::openFrontFolderElseHome(const std::optional<std::string>& finder, const ActivationToken& token) {
    openLastPending = false;
    if (finder && isDir(services.files, *finder)) {
        // Saved first; opened even when the save failed.
        store->save(*finder);
        return openFolder(services.workspace, *finder, token);
    }
    // The home folder is never remembered.
    openFolder(services.workspace, services.process.homeDirectory(), token);
}

void MenuCommands::menuOpenNew(const ActivationToken& token) {
    if (!newWindowCommand.accept(services.clock.now())) return services.workspace.discardToken(token);
    openNewWindow(token);
}

void MenuCommands::openNewWindow(const ActivationToken& token) {
    services.workspace.openNewWindow(directoryLocation(services.process.homeDirectory()), token);
}

}  // namespace tvl
