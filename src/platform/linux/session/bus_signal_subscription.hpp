#pragma once

#include <gio/gio.h>

#include <utility>

#include "platform/linux/session/glib_ref.hpp"

namespace tvl {

// A subscription to signals on a bus connection, dropped when the guard goes.
// GDBus checks that a subscription still exists before it delivers a signal
// already queued, so the callback never runs once the guard is gone.
class BusSignalSubscription {
public:
    BusSignalSubscription() = default;
    // `sender` as GDBus takes it: a well-known name is followed to its owner.
    BusSignalSubscription(GDBusConnection* bus, const char* sender, const char* interface, const char* path,
                          GDBusSignalCallback callback, gpointer data)
        : connection{GlibRef<GDBusConnection>::share(bus)},
          id{g_dbus_connection_signal_subscribe(bus, sender, interface, nullptr, path, nullptr,
                                                G_DBUS_SIGNAL_FLAGS_NONE, callback, data, nullptr)} {}
    BusSignalSubscription(const BusSignalSubscription&) = delete;
    BusSignalSubscription& operator=(const BusSignalSubscription&) = delete;
    BusSignalSubscription(BusSignalSubscription&& other) noexcept
        : connection{std::move(other.connection)}, id{std::exchange(other.id, 0)} {}
    BusSignalSubscription& operator=(BusSignalSubscription&& other) noexcept {
        if (this != &other) {
            unsubscribe();
            connection = std::move(other.connection);
            id = std::exchange(other.id, 0);
        }
        return *this;
    }
    ~BusSignalSubscription() { unsubscribe(); }

    GDBusConnection* bus() const { return connection.get(); }
    explicit operator bool() const { return id != 0; }

    void unsubscribe() {
        if (id != 0) g_dbus_connection_signal_unsubscribe(connection.get(), std::exchange(id, 0));
        connection.reset();
    }

private:
    GlibRef<GDBusConnection> connection;
    guint id = 0;
};

}  // namespace tvl
