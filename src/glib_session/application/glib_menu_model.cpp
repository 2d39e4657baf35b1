#include "glib_session/application/glib_menu_model.hpp"

#include <string>
#include <vector>

#include "glib_session/application/desktop_menu_names.hpp"
#include "glib_session/application/glib_application.hpp"

namespace tvl {

namespace {

GlibRef<GMenuItem> makeItem(const MenuItem& item) {
    // A submenu without a title is the application menu, which desktops label
    // with the program's name; a consumer draws no item without a label.
    const std::string label = item.submenu && item.title.empty() ? kApplicationName : menuLabel(item.title);
    auto made = GlibRef<GMenuItem>::adopt(g_menu_item_new(label.empty() ? nullptr : label.c_str(), nullptr));
    if (item.action != MenuAction::none) {
        g_menu_item_set_detailed_action(made.get(), applicationActionName(item.action).c_str());
    }
    if (item.submenu) g_menu_item_set_submenu(made.get(), makeMenuModel(*item.submenu).get());
    return made;
}

void appendItems(GMenu* menu, const std::vector<const MenuItem*>& items) {
    for (const auto* item : items) g_menu_append_item(menu, makeItem(*item).get());
}

}  // namespace

GlibRef<GMenuModel> makeMenuModel(const Menu& menu) {
    std::vector<std::vector<const MenuItem*>> sections(1);
    for (const auto& item : menu.items) {
        if (item.separator) {
            sections.emplace_back();
        } else {
            sections.back().push_back(&item);
        }
    }
    GMenu* model = g_menu_new();
    auto owned = GlibRef<GMenuModel>::adopt(G_MENU_MODEL(model));
    if (sections.size() == 1) {
        appendItems(model, sections.front());
        return owned;
    }
    for (const auto& items : sections) {
        // A separator at either end, or two in a row, separate nothing.
        if (items.empty()) continue;
        auto section = GlibRef<GMenuModel>::adopt(G_MENU_MODEL(g_menu_new()));
        appendItems(G_MENU(section.get()), items);
        g_menu_append_section(model, nullptr, section.get());
    }
    return owned;
}

}  // namespace tvl
