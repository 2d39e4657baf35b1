#pragma once

#include <gio/gio.h>

#include <string>

#include "glib_session/glib_ref.hpp"

namespace tvl::test {

// A private session bus for one test; GTestDBus points DBUS_SESSION_BUS_ADDRESS at it.
class PrivateSessionBus {
public:
    // With `serviceFolder`, the bus starts the services described there on demand.
    explicit PrivateSessionBus(const std::string& serviceFolder = "")
        : bus{GlibRef<GTestDBus>::adopt(g_test_dbus_new(G_TEST_DBUS_NONE))} {
        if (!serviceFolder.empty()) g_test_dbus_add_service_dir(bus.get(), serviceFolder.c_str());
        g_test_dbus_up(bus.get());
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
    // Waits for the last reference to the shared session connection to go.
    ~PrivateSessionBus() { g_test_dbus_down(bus.get()); }

    std::string address() const { return g_test_dbus_get_bus_address(bus.get()); }

private:
    GlibRef<GTestDBus> bus;
};

// A peer's own connection to the bus at `address`, apart from the shared session connection.
inline GlibRef<GDBusConnection> connectPeer(const std::string& address) {
    return GlibRef<GDBusConnection>::adopt(g_dbus_connection_new_for_address_sync(
        address.c_str(),
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr));
}

// Takes `name` for the connection, without queueing; the bus daemon answers,
// so waiting here is safe.
inline bool ownName(GDBusConnection* connection, const char* name) {
    constexpr guint32 kDoNotQueue = 4;
    constexpr guint32 kPrimaryOwner = 1;
    const auto reply = GlibRef<GVariant>::adopt(
        g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "RequestName", g_variant_new("(su)", name, kDoNotQueue), G_VARIANT_TYPE("(u)"),
                                    G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
    guint32 result = 0;
    if (reply) g_variant_get(reply.get(), "(u)", &result);
    return result == kPrimaryOwner;
}

}  // namespace tvl::test
