#pragma once

#include <gio/gio.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "glib_session/glib_ref.hpp"

namespace tvl::test {

// Watches the program's own session connection (GIO's shared one, which the
// test shares): counts the calls it sends and the replies it receives, by
// method, and can replace a reply as it arrives with one forged from it, as
// if another peer had answered first. The filter runs on GDBus's worker
// thread; everything it touches is behind the mutex, in a record made before
// that thread is (the thread checker cannot see GLib's own locks) and kept
// for the process, since a filter removed may still be running.
class ProgramConnectionWatch {
public:
    using Forge = std::function<GDBusMessage*(GDBusMessage* real)>;

    ProgramConnectionWatch()
        : record{freshRecord()}, connection{GlibRef<GDBusConnection>::adopt(
                                     g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr))},
          filter{g_dbus_connection_add_filter(connection.get(), onMessage, &record, nullptr)} {}
    ProgramConnectionWatch(const ProgramConnectionWatch&) = delete;
    ProgramConnectionWatch& operator=(const ProgramConnectionWatch&) = delete;
    ~ProgramConnectionWatch() { g_dbus_connection_remove_filter(connection.get(), filter); }

    // The next `times` replies to calls of `member` become forge(reply).
    void forge(const std::string& member, Forge forged, int times = 1) {
        const std::lock_guard lock{record.mutex};
        record.forgeries[member] = {std::move(forged), times};
    }

    int calls(const std::string& member) {
        const std::lock_guard lock{record.mutex};
        return record.sent[member];
    }
    int replies(const std::string& member) {
        const std::lock_guard lock{record.mutex};
        return record.received[member];
    }

    // Runs, on the default main context, every reply received so far: a
    // round trip to the bus on the same connection comes back after them.
    void settle() {
        const auto ping = GlibRef<GVariant>::adopt(g_dbus_connection_call_sync(
            connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.Peer", "Ping",
            nullptr, nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
        while (g_main_context_iteration(nullptr, FALSE)) {}
    }

    // A copy of `real` that says it came from `sender`.
    static GDBusMessage* from(GDBusMessage* real, const char* sender) {
        GDBusMessage* copy = g_dbus_message_copy(real, nullptr);
        g_dbus_message_set_sender(copy, sender);
        return copy;
    }
    // A copy of `real` turned into the error `name`, from `sender`.
    static GDBusMessage* errorFrom(GDBusMessage* real, const char* sender, const char* name) {
        GDBusMessage* copy = from(real, sender);
        g_dbus_message_set_message_type(copy, G_DBUS_MESSAGE_TYPE_ERROR);
        g_dbus_message_set_error_name(copy, name);
        g_dbus_message_set_body(copy, g_variant_new("(s)", "forged"));
        return copy;
    }

private:
    struct Forgery {
        Forge forged;
        int times = 0;
    };
    struct Record {
        std::mutex mutex;
        std::map<std::string, int> sent;
        std::map<std::string, int> received;
        std::map<guint32, std::string> members;
        std::map<std::string, Forgery> forgeries;
    };

    static Record& freshRecord() {
        static Record* const shared = new Record;
        const std::lock_guard lock{shared->mutex};
        shared->sent.clear();
        shared->received.clear();
        shared->members.clear();
        shared->forgeries.clear();
        return *shared;
    }

    static GDBusMessage* onMessage(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer self) noexcept {
        auto& watch = *static_cast<Record*>(self);
        const std::lock_guard lock{watch.mutex};
        if (!incoming) {
            if (g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
                const gchar* member = g_dbus_message_get_member(message);
                const std::string name = member != nullptr ? member : "";
                ++watch.sent[name];
                watch.members[g_dbus_message_get_serial(message)] = name;
            }
            return message;
        }
        const auto type = g_dbus_message_get_message_type(message);
        if (type != G_DBUS_MESSAGE_TYPE_METHOD_RETURN && type != G_DBUS_MESSAGE_TYPE_ERROR) return message;
        const auto call = watch.members.find(g_dbus_message_get_reply_serial(message));
        if (call == watch.members.end()) return message;
        const std::string member = call->second;
        watch.members.erase(call);
        ++watch.received[member];
        const auto forgery = watch.forgeries.find(member);
        if (forgery == watch.forgeries.end() || forgery->second.times == 0) return message;
        --forgery->second.times;
        GDBusMessage* forged = forgery->second.forged(message);
        g_object_unref(message);
        return forged;
    }

    Record& record;
    GlibRef<GDBusConnection> connection;
    guint filter;
};

}  // namespace tvl::test
