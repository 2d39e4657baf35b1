#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/linux/session/glib_bus_guards.hpp"
#include "platform/linux/session/glib_ref.hpp"

namespace tvl {

// The program's tray icon: an org.kde.StatusNotifierItem at /StatusNotifierItem
// on the connection, registered with the org.kde.StatusNotifierWatcher
// whenever one owns its name: at once if one is there, again each time one
// appears. With no watcher nothing shows and nothing is said. Its icon is
// drawn wherever the program runs from: the theme path beside the program
// holds the icon's files, and the pixmaps carry it for hosts that read no
// theme. The item's menu is the dbusmenu object at `menuPath`; a click
// (Activate) and a middle click (SecondaryActivate) call their functions on
// the connection's main context.
class StatusNotifierItem {
public:
    StatusNotifierItem(GDBusConnection* connection, std::string menuPath, std::function<void()> activate,
                       std::function<void()> secondaryActivate);
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

private:
    void registerWithWatcher();
    void call(const gchar* method, GDBusMethodInvocation* invocation);
    GVariant* property(const gchar* name) const;

    static void onMethodCall(GDBusConnection* connection, const gchar* sender, const gchar* objectPath,
                             const gchar* interfaceName, const gchar* methodName, GVariant* parameters,
                             GDBusMethodInvocation* invocation, gpointer self) noexcept;
    static GVariant* onGetProperty(GDBusConnection* connection, const gchar* sender, const gchar* objectPath,
                                   const gchar* interfaceName, const gchar* propertyName, GError** error,
                                   gpointer self) noexcept;
    static void onWatcherAppeared(GDBusConnection* connection, const gchar* name, const gchar* owner,
                                  gpointer self) noexcept;

    GlibRef<GDBusConnection> connection;
    const std::string menuPath;
    const std::function<void()> activate;
    const std::function<void()> secondaryActivate;
    const std::string iconThemePath;
    GlibRef<GDBusNodeInfo> introspection;
    // Declared last, so they go first: no call arrives once the rest is gone.
    RegisteredObject registration;
    NameWatch watcher;
};

}  // namespace tvl
