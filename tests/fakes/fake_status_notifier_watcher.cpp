// A stand-in for a tray's StatusNotifierWatcher on a private session bus:
// owns org.kde.StatusNotifierWatcher and records every item registered.
//
//   tovelin_fake_status_notifier_watcher REGISTRATIONS_LOG
//
// Each RegisterStatusNotifierItem call appends one line to REGISTRATIONS_LOG:
// the sender's unique name, a space, and the service it named. Standard
// output says "ready" once the name is owned, so tests wait on events.

#include <gio/gio.h>

#include <cstdio>
#include <string>
#include <vector>

#include "glib_session/glib_ref.hpp"
#include "fakes/fake_peer.hpp"

namespace {

using tvl::GlibRef;
using tvl::test::appendLine;

constexpr const char* kName = "org.kde.StatusNotifierWatcher";
constexpr const char* kPath = "/StatusNotifierWatcher";

constexpr const char* kIntrospection = R"xml(<node>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" name="service" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" name="service" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
</node>)xml";

struct FakeWatcher {
    std::string logPath;
    GlibRef<GDBusNodeInfo> introspection;
    std::vector<std::string> items;
};

void onMethodCall(GDBusConnection* connection, const gchar* sender, const gchar*, const gchar*, const gchar* method,
                  GVariant* parameters, GDBusMethodInvocation* invocation, gpointer data) {
    auto& fake = *static_cast<FakeWatcher*>(data);
    const gchar* service = nullptr;
    g_variant_get(parameters, "(&s)", &service);
    if (g_strcmp0(method, "RegisterStatusNotifierItem") == 0) {
        fake.items.emplace_back(service);
        appendLine(fake.logPath, std::string{sender} + " " + service);
        g_dbus_connection_emit_signal(connection, nullptr, kPath, kName, "StatusNotifierItemRegistered",
                                      g_variant_new("(s)", service), nullptr);
    }
    g_dbus_method_invocation_return_value(invocation, nullptr);
}

GVariant* onGetProperty(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* property, GError**,
                        gpointer data) {
    const auto& fake = *static_cast<FakeWatcher*>(data);
    if (g_strcmp0(property, "RegisteredStatusNotifierItems") == 0) {
        GVariantBuilder items;
        g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
        for (const auto& item : fake.items) g_variant_builder_add(&items, "s", item.c_str());
        return g_variant_builder_end(&items);
    }
    if (g_strcmp0(property, "IsStatusNotifierHostRegistered") == 0) return g_variant_new_boolean(TRUE);
    if (g_strcmp0(property, "ProtocolVersion") == 0) return g_variant_new_int32(0);
    return nullptr;
}

const GDBusInterfaceVTable kVTable = {onMethodCall, onGetProperty, nullptr, {}};

void onBusAcquired(GDBusConnection* connection, const gchar*, gpointer data) {
    auto& fake = *static_cast<FakeWatcher*>(data);
    g_dbus_connection_register_object(connection, kPath, fake.introspection.get()->interfaces[0], &kVTable, &fake,
                                      nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: tovelin_fake_status_notifier_watcher REGISTRATIONS_LOG\n", stderr);
        return 2;
    }
    FakeWatcher fake;
    fake.logPath = argv[1];
    fake.introspection = GlibRef<GDBusNodeInfo>::adopt(g_dbus_node_info_new_for_xml(kIntrospection, nullptr));
    return tvl::test::serveName(kName, onBusAcquired, &fake);
}
