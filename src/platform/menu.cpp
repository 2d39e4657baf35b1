#include "platform/menu.hpp"

#include "platform/application.hpp"

namespace tvl {

void deliverMenuAction(MenuAction action, ApplicationDelegate& delegate, Application& application,
                       const ActivationToken& token) {
    switch (action) {
        case MenuAction::menuOpenLast:
            delegate.menuOpenLast(token);
            return;
        case MenuAction::menuOpenNew:
            delegate.menuOpenNew(token);
            return;
        case MenuAction::terminate:
            application.terminate();
            return;
        case MenuAction::none:
            return;
    }
}

namespace {

void collectActionItems(const Menu& menu, std::vector<const MenuItem*>& items) {
    for (const auto& item : menu.items) {
        if (item.action != MenuAction::none) items.push_back(&item);
        if (item.submenu) collectActionItems(*item.submenu, items);
    }
}

}  // namespace

std::vector<const MenuItem*> actionItems(const Menu& menu) {
    std::vector<const MenuItem*> items;
    collectActionItems(menu, items);
    return items;
}

}  // namespace tvl
