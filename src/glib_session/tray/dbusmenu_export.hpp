#pragma once

#include <libdbusmenu-glib/server.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "glib_session/glib_ref.hpp"
#include "platform/menu.hpp"

namespace tvl {

// The menu over com.canonical.dbusmenu at `objectPath` on the session bus, as
// tray hosts read a StatusNotifierItem's menu. A popup has no bar, so a menu
// of the bar without a title (the application menu) opens as the popup
// itself; a titled one stays a submenu. No item shows its key equivalent:
// there is no window of the program's where the keys could reach it.
// Choosing an item hands its MenuAction to `choose`, on the main context.
class DbusmenuExport {
public:
    using Choose = std::function<void(MenuAction)>;

    DbusmenuExport(const std::string& objectPath, const Menu& menu, Choose choose);
    DbusmenuExport(const DbusmenuExport&) = delete;
    DbusmenuExport& operator=(const DbusmenuExport&) = delete;
    ~DbusmenuExport();

private:
    struct Entry {
        DbusmenuExport* owner;
        MenuAction action;
        SignalConnection activated;
    };

    void appendItems(DbusmenuMenuitem* parent, const Menu& menu, bool inlineUntitledSubmenus);
    void chosen(MenuAction action);
    static void onItemActivated(DbusmenuMenuitem* item, guint timestamp, gpointer entry) noexcept;

    Choose choose;
    GlibRef<DbusmenuMenuitem> root;
    // Stable addresses: each entry is its own handler's user data.
    std::vector<std::unique_ptr<Entry>> entries;
    GlibRef<DbusmenuServer> server;
};

}  // namespace tvl
