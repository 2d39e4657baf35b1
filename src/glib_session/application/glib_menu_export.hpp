#pragma once

#include <gio/gio.h>

#include <string>

#include "glib_session/glib_ref.hpp"
#include "platform/menu.hpp"

namespace tvl {

// The menu on the session bus (org.gtk.Menus) at `objectPath`, for the hosts
// that show an application's menu; withdrawn when this goes. Nothing is
// exported without a connection or where the path is already taken.
class GlibMenuExport {
public:
    GlibMenuExport(GDBusConnection* connection, const std::string& objectPath, const Menu& menu);
    GlibMenuExport(const GlibMenuExport&) = delete;
    GlibMenuExport& operator=(const GlibMenuExport&) = delete;
    ~GlibMenuExport();

private:
    GlibRef<GDBusConnection> connection;
    GlibRef<GMenuModel> model;
    guint exportId = 0;
};

}  // namespace tvl
