#pragma once

#include <gio/gio.h>

#include <utility>

#include "platform/linux/session/glib_ref.hpp"

namespace tvl {

// An object registered on a connection, unregistered when the guard goes.
class RegisteredObject {
public:
    RegisteredObject() = default;
    RegisteredObject(GDBusConnection* connection, guint id)
        : connection{GlibRef<GDBusConnection>::share(connection)}, id{id} {}
    RegisteredObject(RegisteredObject&& other) noexcept
        : connection{std::move(other.connection)}, id{std::exchange(other.id, 0)} {}
    RegisteredObject& operator=(RegisteredObject&& other) noexcept {
        if (this != &other) {
            unregister();
            connection = std::move(other.connection);
            id = std::exchange(other.id, 0);
        }
        return *this;
    }
    ~RegisteredObject() { unregister(); }

    void unregister() {
        if (id != 0) g_dbus_connection_unregister_object(connection.get(), std::exchange(id, 0));
    }

private:
    GlibRef<GDBusConnection> connection;
    guint id = 0;
};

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
