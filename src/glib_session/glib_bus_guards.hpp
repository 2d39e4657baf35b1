#pragma once

#include <gio/gio.h>

#include <utility>

#include "glib_session/glib_ref.hpp"

namespace tvl {

// An id a bus connection handed out, given back to it when the guard goes.
template <void (*giveBack)(GDBusConnection*, guint)>
class ConnectionId {
public:
    ConnectionId() = default;
    ConnectionId(GDBusConnection* bus, guint id) : connection{GlibRef<GDBusConnection>::share(bus)}, id{id} {}
    ConnectionId(ConnectionId&& other) noexcept
        : connection{std::move(other.connection)}, id{std::exchange(other.id, 0)} {}
    ConnectionId& operator=(ConnectionId&& other) noexcept {
        if (this != &other) {
            reset();
            connection = std::move(other.connection);
            id = std::exchange(other.id, 0);
        }
        return *this;
    }
    ~ConnectionId() { reset(); }

    GDBusConnection* bus() const { return connection.get(); }
    explicit operator bool() const { return id != 0; }

    void reset() {
        if (id != 0) giveBack(connection.get(), std::exchange(id, 0));
        connection.reset();
    }

private:
    GlibRef<GDBusConnection> connection;
    guint id = 0;
};

inline void unregisterObject(GDBusConnection* bus, guint id) { g_dbus_connection_unregister_object(bus, id); }
inline void unsubscribeSignals(GDBusConnection* bus, guint id) { g_dbus_connection_signal_unsubscribe(bus, id); }

// An object registered on a connection.
using RegisteredObject = ConnectionId<unregisterObject>;

// A subscription to signals on a connection. GDBus checks that a
// subscription still exists before it delivers a signal already queued, so
// the callback never runs once the guard is gone.
using BusSignalSubscription = ConnectionId<unsubscribeSignals>;

// `sender` as GDBus takes it: a well-known name is followed to its owner.
inline BusSignalSubscription subscribeToSignals(GDBusConnection* bus, const char* sender, const char* interface,
                                                const char* path, GDBusSignalCallback callback, gpointer data) {
    return {bus, g_dbus_connection_signal_subscribe(bus, sender, interface, nullptr, path, nullptr,
                                                    G_DBUS_SIGNAL_FLAGS_NONE, callback, data, nullptr)};
}

// A watch on a bus name, ended when the guard goes.
class NameWatch {
public:
    NameWatch() = default;
    explicit NameWatch(guint id) : id{id} {}
    NameWatch(NameWatch&& other) noexcept : id{std::exchange(other.id, 0)} {}
    NameWatch& operator=(NameWatch&& other) noexcept {
        if (this != &other) {
            unwatch();
            id = std::exchange(other.id, 0);
        }
        return *this;
    }
    ~NameWatch() { unwatch(); }

    void unwatch() {
        if (id != 0) g_bus_unwatch_name(std::exchange(id, 0));
    }

private:
    guint id = 0;
};

}  // namespace tvl
