#pragma once

#include <gio/gio.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/activation_token.hpp"
#include "glib_session/glib_bus_guards.hpp"
#include "glib_session/glib_ref.hpp"
#include "glib_session/tray/provided_activation_token.hpp"

namespace tvl {

// The program's tray icon: an org.kde.StatusNotifierItem at /StatusNotifierItem
// on the connection, registered with the org.kde.StatusNotifierWatcher
// whenever one owns its name: at once if one is there, again each time one
// appears. With no watcher nothing shows and nothing is said. Its icon is
// drawn wherever the program runs from: the theme path beside the program
// holds the icon's files, and the pixmaps carry it for hosts that read no
// theme. The item's menu is the dbusmenu object at `menuPath`; a click
// (Activate) and a middle click (SecondaryActivate) call their functions on
// the connection's main context, with the activation token the host provided
// just before by the same peer, if any (ProvideXdgActivationToken); a token no
// click takes goes to `discard`.
class StatusNotifierItem {
public:
    using Trigger = std::function<void(const ActivationToken&)>;

    StatusNotifierItem(GDBusConnection* connection, std::string menuPath, Trigger activate, Trigger secondaryActivate,
                       Trigger discard);
    StatusNotifierItem(const StatusNotifierItem&) = delete;
    StatusNotifierItem& operator=(const StatusNotifierItem&) = delete;

    // The token the host provided for what it sends next (a menu click, say),
    // once, for a click from that host (`clicker`, its unique name): empty
    // when it provided none that is fresh.
    ActivationToken takeProvidedToken(std::string_view clicker);

private:
    void registerWithWatcher();
    void call(const gchar* sender, const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation);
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
    const Trigger activate;
    const Trigger secondaryActivate;
    const Trigger discard;
    const std::string iconThemePath;
    // The host's token for the click it sends next.
    ProvidedActivationToken provided;
    GlibRef<GDBusNodeInfo> introspection;
    // Declared last, so they go first: no call arrives once the rest is gone.
    RegisteredObject registration;
    NameWatch watcher;
};

}  // namespace tvl
