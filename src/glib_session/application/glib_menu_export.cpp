#include "glib_session/application/glib_menu_export.hpp"

#include "glib_session/application/glib_menu_model.hpp"

namespace tvl {

GlibMenuExport::GlibMenuExport(GDBusConnection* busConnection, const std::string& objectPath, const Menu& menu)
    : connection{GlibRef<GDBusConnection>::share(busConnection)}, model{makeMenuModel(menu)} {
    if (!connection) return;
    // Zero when the path is taken; then there is nothing to unexport.
    exportId = g_dbus_connection_export_menu_model(connection.get(), objectPath.c_str(), model.get(), nullptr);
}

GlibMenuExport::~GlibMenuExport() {
    if (exportId != 0) g_dbus_connection_unexport_menu_model(connection.get(), exportId);
}

}  // namespace tvl
