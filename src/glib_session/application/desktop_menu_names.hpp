#pragma once

#include <string>
#include <string_view>

#include "platform/menu.hpp"

namespace tvl {

// The names the menu's actions carry on the desktop: GApplication actions,
// reachable as `gapplication action <id> NAME` and listed in the desktop file.
// Empty for an item without an action.
inline std::string_view actionName(MenuAction action) {
    switch (action) {
        case MenuAction::menuOpenLast:
            return "open-last";
        case MenuAction::menuOpenNew:
            return "new-window";
        case MenuAction::terminate:
            return "quit";
        case MenuAction::none:
            break;
    }
    return {};
}

// An application action as a menu model names it.
inline std::string applicationActionName(MenuAction action) { return "app." + std::string{actionName(action)}; }

// A title as a menu label: desktop menus take "_" to mark the access key, so
// each one the title holds is doubled to show as itself.
inline std::string menuLabel(std::string_view title) {
    std::string label;
    for (const char character : title) {
        if (character == '_') label += '_';
        label += character;
    }
    return label;
}

}  // namespace tvl
