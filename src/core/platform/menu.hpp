#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tvl {

// What choosing an item asks for.
enum class MenuAction { none, menuOpenLast, menuOpenNew, terminate };

// Who receives the action: the delegate, or no one set, so the platform
// delivers it along its own chain (the application for terminate).
enum class MenuTarget { none, delegate };

struct MenuItem;

// A menu as the core describes it; each platform turns it into its own kind.
struct Menu {
    std::string title;
    std::vector<MenuItem> items;

    friend bool operator==(const Menu&, const Menu&) = default;
};

struct MenuItem {
    bool separator = false;
    std::string title;
    MenuAction action = MenuAction::none;
    // One lower-case letter; the platform adds its default modifier.
    std::string keyEquivalent;
    MenuTarget target = MenuTarget::none;
    std::optional<Menu> submenu;

    static MenuItem separatorItem() {
        MenuItem item;
        item.separator = true;
        return item;
    }

    friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

// Every item that carries an action, in menu order, submenus included.
inline std::vector<const MenuItem*> actionItems(const Menu& menu) {
    std::vector<const MenuItem*> items;
    const auto collect = [&items](const Menu& from, const auto& self) -> void {
        for (const auto& item : from.items) {
            if (item.action != MenuAction::none) items.push_back(&item);
            if (item.submenu) self(*item.submenu, self);
        }
    };
    collect(menu, collect);
    return items;
}

}  // namespace tvl
