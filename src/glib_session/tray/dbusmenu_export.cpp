#include "glib_session/tray/dbusmenu_export.hpp"

#include <libdbusmenu-glib/client.h>
#include <libdbusmenu-glib/menuitem.h>

#include <utility>

#include "glib_session/application/desktop_menu_names.hpp"

namespace tvl {

DbusmenuExport::DbusmenuExport(const std::string& objectPath, const Menu& menu, Choose chooseAction)
    : choose{std::move(chooseAction)}, root{GlibRef<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new())} {
    appendItems(root.get(), menu, true);
    server = GlibRef<DbusmenuServer>::adopt(dbusmenu_server_new(objectPath.c_str()));
    dbusmenu_server_set_root(server.get(), root.get());
}

DbusmenuExport::~DbusmenuExport() {
    // Off the bus first, so no host can choose an item while the handlers go.
    server.reset();
    for (const auto& entry : entries) entry->activated.disconnect();
}

void DbusmenuExport::appendItems(DbusmenuMenuitem* parent, const Menu& menu, bool inlineUntitledSubmenus) {
    for (const auto& item : menu.items) {
        if (item.submenu && item.title.empty() && inlineUntitledSubmenus) {
            appendItems(parent, *item.submenu, false);
            continue;
        }
        auto child = GlibRef<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new());
        if (item.separator) {
            dbusmenu_menuitem_property_set(child.get(), DBUSMENU_MENUITEM_PROP_TYPE, DBUSMENU_CLIENT_TYPES_SEPARATOR);
        } else {
            dbusmenu_menuitem_property_set(child.get(), DBUSMENU_MENUITEM_PROP_LABEL, menuLabel(item.title).c_str());
        }
        if (item.submenu) {
            dbusmenu_menuitem_property_set(child.get(), DBUSMENU_MENUITEM_PROP_CHILD_DISPLAY,
                                           DBUSMENU_MENUITEM_CHILD_DISPLAY_SUBMENU);
            appendItems(child.get(), *item.submenu, false);
        }
        if (item.action != MenuAction::none) {
            auto entry = std::make_unique<Entry>();
            entry->owner = this;
            entry->action = item.action;
            entry->activated = SignalConnection{child.get(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                                                G_CALLBACK(onItemActivated), entry.get()};
            entries.push_back(std::move(entry));
        }
        // The parent keeps its own reference.
        dbusmenu_menuitem_child_append(parent, child.get());
    }
}

void DbusmenuExport::chosen(MenuAction action) { choose(action); }

void DbusmenuExport::onItemActivated(DbusmenuMenuitem*, guint, gpointer entry) noexcept {
    const auto* activated = static_cast<Entry*>(entry);
    activated->owner->chosen(activated->action);
}

}  // namespace tvl
