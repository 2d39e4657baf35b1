#include "app/main_menu.hpp"

#include <string>

#include "l10n/localize.hpp"

namespace tvl {

namespace {

MenuItem commandItem(std::string_view title, MenuAction action, std::string keyEquivalent, MenuTarget target) {
    MenuItem item;
    item.title = title;
    item.action = action;
    item.keyEquivalent = std::move(keyEquivalent);
    item.target = target;
    return item;
}

}  // namespace

Menu makeMainMenu(const PreferredLanguages& languages) {
    Menu mainMenu;
    MenuItem topLevel;
    Menu applicationMenu;
    applicationMenu.items.push_back(commandItem(localize(languages, kTexts.openLastFolderTitle),
                                                MenuAction::menuOpenLast, "o", MenuTarget::delegate));
    applicationMenu.items.push_back(
        commandItem(localize(languages, kTexts.newWindowTitle), MenuAction::menuOpenNew, "n", MenuTarget::delegate));
    applicationMenu.items.push_back(MenuItem::separatorItem());
    // No target: the platform delivers terminate to the application itself.
    applicationMenu.items.push_back(
        commandItem(localize(languages, kTexts.quitTitle), MenuAction::terminate, "q", MenuTarget::none));
    topLevel.submenu = std::move(applicationMenu);
    mainMenu.items.push_back(std::move(topLevel));
    return mainMenu;
}

}  // namespace tvl
