#pragma once

#include <gio/gio.h>

#include "glib_session/glib_ref.hpp"
#include "platform/menu.hpp"

namespace tvl {

// The menu as a GMenuModel, as GTK's menu bars and the global-menu hosts read
// it: each item labelled with its title and bound to its application action
// ("app.open-last"), a submenu as a linked submenu. No accelerators: with no
// window of the program's, no key would reach them. A menu model has no separator items; separators split a menu into
// sections, which hosts draw with a line between them.
GlibRef<GMenuModel> makeMenuModel(const Menu& menu);

}  // namespace tvl
