#include "app/menu_commands.hpp"

#include <algorithm>

#include "app/main_menu.hpp"
#include "finder/finder_query.hpp"
#include "platform/file_location.hpp"
#include "finder/folder_operations.hpp"

namespace tvl {

namespace {

// Choices of the user's made while the file manager is slow, kept to run
// after its answer; more than this are a key held down, not a request each.
constexpr int kMaxChoicesWaiting = 4;

// A burst over the bus counts once; what the user chose runs each time.
bool runsNow(CommandDebounce& debounce, CommandOrigin origin, Instant now) {
    return origin == CommandOrigin::user || debounce.accept(now);
}

}  // namespace

std::shared_ptr<MenuCommands> MenuCommands::make(Services services, std::shared_ptr<LastFolderStore> store,
                                                 std::shared_ptr<ReturnFlow> returns) {
    return std::shared_ptr<MenuCommands>{new MenuCommands{services, std::move(store), std::move(returns)}};
}

MenuCommands::MenuCommands(Services platformServices, std::shared_ptr<LastFolderStore> lastFolder,
                           std::shared_ptr<ReturnFlow> returnFlow)
    : store{std::move(lastFolder)}, returns{std::move(returnFlow)}, services{platformServices} {}

void MenuCommands::setupMenu() { services.application.setMainMenu(makeMainMenu(services.languages)); }

void MenuCommands::menuOpenLast(const ActivationToken& token, CommandOrigin origin) {
    // One at a time: a request over the bus while the last one still waits
    // for the file manager is dropped, as is a repeat within the debounce
    // interval; so is its token, which no later request may take over. The
    // user's choice then waits its turn, and carries no token.
    if (openLastPending && origin == CommandOrigin::user) {
        openLastChosenMeanwhile = std::min(openLastChosenMeanwhile + 1, kMaxChoicesWaiting);
        return;
    }
    if (openLastPending || !runsNow(openLastCommand, origin, services.clock.now())) {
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
        self->services.dispatch.async(
            [self, finder = std::move(finder), token] { self->openFrontFolderElseHome(finder, token); });
    });
}

void MenuCommands::openFrontFolderElseHome(const std::optional<std::string>& finder, const ActivationToken& token) {
    openLastPending = false;
    if (finder && isDir(services.files, *finder)) {
        // Saved first; opened even when the save failed.
        store->save(*finder);
        openFolder(services.workspace, *finder, token);
        return openLastChosenAgain();
    }
    // The home folder is never remembered.
    openFolder(services.workspace, services.process.homeDirectory(), token);
    openLastChosenAgain();
}

void MenuCommands::openLastChosenAgain() {
    // Each opens at once, until one has to wait for the file manager again.
    while (openLastChosenMeanwhile > 0 && !openLastPending) {
        --openLastChosenMeanwhile;
        returns->forgetLastTrigger();
        forceOpenSaved({});
    }
}

void MenuCommands::menuOpenNew(const ActivationToken& token, CommandOrigin origin) {
    if (!runsNow(newWindowCommand, origin, services.clock.now())) return services.workspace.discardToken(token);
    openNewWindow(token);
}

void MenuCommands::openNewWindow(const ActivationToken& token) {
    services.workspace.openNewWindow(directoryLocation(services.process.homeDirectory()), token);
}

}  // namespace tvl
