#include "glib_session/tray/status_notifier_item.hpp"

#include <string_view>
#include <utility>

#include "glib_session/startup/activation_platform_data.hpp"
#include "glib_session/application/glib_application.hpp"
#include "glib_session/tray/icon_pixmaps.hpp"
#include "glib_session/tray/icon_theme_folder.hpp"

namespace tvl {

namespace {

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr const char* kWatcherName = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr const char* kItemId = "tovelin";
constexpr const char* kItemTitle = kApplicationName;

constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <method name="ProvideXdgActivationToken"><arg name="token" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

// The icon as pixels, for hosts that find it in no theme. Each pixmap's bytes
// stay where they are: the module holds them for as long as it is loaded.
GVariant* iconPixmapsVariant() {
    GVariantBuilder pixmaps;
    g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
    for (const auto& pixmap : iconPixmaps()) {
        g_variant_builder_add(&pixmaps, "(ii@ay)", pixmap.width, pixmap.height,
                              g_variant_new_from_data(G_VARIANT_TYPE_BYTESTRING, pixmap.argb.data(), pixmap.argb.size(),
                                                      TRUE, nullptr, nullptr));
    }
    return g_variant_builder_end(&pixmaps);
}

}  // namespace

StatusNotifierItem::StatusNotifierItem(GDBusConnection* busConnection, std::string itemMenuPath, Trigger onActivate,
                                       Trigger onSecondaryActivate, Trigger onDiscard)
    : connection{GlibRef<GDBusConnection>::share(busConnection)}, menuPath{std::move(itemMenuPath)},
      activate{std::move(onActivate)}, secondaryActivate{std::move(onSecondaryActivate)}, discard{onDiscard},
      iconThemePath{runningProgramIconThemeFolder()}, provided{std::move(onDiscard)},
      introspection{GlibRef<GDBusNodeInfo>::adopt(g_dbus_node_info_new_for_xml(kIntrospection, nullptr))} {
    static const GDBusInterfaceVTable vtable{
        &StatusNotifierItem::onMethodCall, &StatusNotifierItem::onGetProperty, nullptr, {}};
    const guint id = g_dbus_connection_register_object(
        connection.get(), kItemPath, g_dbus_node_info_lookup_interface(introspection.get(), kItemInterface), &vtable,
        this, nullptr, nullptr);
    // Where the path is taken there is no item to offer a watcher.
    if (id == 0) return;
    registration = RegisteredObject{connection.get(), id};
    watcher = NameWatch{g_bus_watch_name_on_connection(connection.get(), kWatcherName, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                                       &StatusNotifierItem::onWatcherAppeared, nullptr, this, nullptr)};
}

void StatusNotifierItem::registerWithWatcher() {
    // The connection's own name, so the watcher finds the item at the usual
    // path and drops it when the program's connection goes. No reply is
    // awaited: a watcher that never answers must not hold anything up.
    g_dbus_connection_call(connection.get(), kWatcherName, kWatcherPath, kWatcherName, "RegisterStatusNotifierItem",
                           g_variant_new("(s)", g_dbus_connection_get_unique_name(connection.get())), nullptr,
                           G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
}

ActivationToken StatusNotifierItem::takeProvidedToken(std::string_view clicker) {
    return provided.takeFor(clicker, g_get_monotonic_time());
}

void StatusNotifierItem::call(const gchar* sender, const gchar* method, GVariant* parameters,
                              GDBusMethodInvocation* invocation) {
    // Answered first: what the click starts may take a while.
    g_dbus_method_invocation_return_value(invocation, nullptr);
    const std::string_view name{method};
    if (name == "ProvideXdgActivationToken") {
        const gchar* token = nullptr;
        g_variant_get(parameters, "(&s)", &token);
        provided.provide(sender != nullptr ? sender : "", activationTokenFrom(token), g_get_monotonic_time());
        return;
    }
    // Only the host that provided it clicks with it.
    const auto token = takeProvidedToken(sender != nullptr ? sender : "");
    if (name == "Activate") {
        activate(token);
    } else if (name == "SecondaryActivate") {
        secondaryActivate(token);
    } else {
        discard(token);
    }
    // ContextMenu and Scroll: the host shows the menu itself, and there is nothing to scroll.
}

GVariant* StatusNotifierItem::property(const gchar* name) const {
    const std::string_view property{name};
    if (property == "Category") return g_variant_new_string("ApplicationStatus");
    if (property == "Id") return g_variant_new_string(kItemId);
    if (property == "Title") return g_variant_new_string(kItemTitle);
    if (property == "Status") return g_variant_new_string("Active");
    if (property == "IconName") return g_variant_new_string(kApplicationId);
    // Where the program runs from, so a host finds the icon without it installed.
    if (property == "IconThemePath") return g_variant_new_string(iconThemePath.c_str());
    if (property == "IconPixmap") return iconPixmapsVariant();
    if (property == "ToolTip") {
        return g_variant_new("(s@a(iiay)ss)", kApplicationId, g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0),
                             kItemTitle, "");
    }
    if (property == "ItemIsMenu") return g_variant_new_boolean(FALSE);
    if (property == "Menu") return g_variant_new_object_path(menuPath.c_str());
    return nullptr;
}

void StatusNotifierItem::onMethodCall(GDBusConnection*, const gchar* sender, const gchar*, const gchar*,
                                      const gchar* methodName, GVariant* parameters, GDBusMethodInvocation* invocation,
                                      gpointer self) noexcept {
    static_cast<StatusNotifierItem*>(self)->call(sender, methodName, parameters, invocation);
}

GVariant* StatusNotifierItem::onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                            const gchar* propertyName, GError**, gpointer self) noexcept {
    return static_cast<StatusNotifierItem*>(self)->property(propertyName);
}

void StatusNotifierItem::onWatcherAppeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) noexcept {
    static_cast<StatusNotifierItem*>(self)->registerWithWatcher();
}

}  // namespace tvl
