#include "glib_session/tray/dbusmenu_group_guard.hpp"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string_view>

namespace tvl {

namespace {

constexpr std::string_view kDbusmenuInterface = "com.canonical.dbusmenu";
constexpr const char* kLimitsExceeded = "org.freedesktop.DBus.Error.LimitsExceeded";
// More than the properties libdbusmenu knows for an item (label, type,
// shortcut, enabled, visible, icons, toggles, children-display, ...).
constexpr std::size_t kMostPropertyNames = 32;

// What the filter reads on GDBus's thread. GLib hands a filter's data to that
// thread through locks the thread sanitizer cannot see, so the limits live in
// static storage and are published through atomics instead; a filter still
// running after its removal, as GDBus allows, reads them safely too.
std::atomic<const char*> guardedPath{nullptr};
std::atomic<std::size_t> guardedGroupSize{0};

// Every item of the menu and of its submenus. Items a popup shows inline
// are counted too, so this is never fewer than libdbusmenu's items.
std::size_t itemsIn(const Menu& menu) {
    std::size_t count = 0;
    for (const auto& item : menu.items) count += 1 + (item.submenu ? itemsIn(*item.submenu) : 0);
    return count;
}

// The number of elements of the body's array argument at `index`, when the
// body has the type given; counting costs nothing, whatever the array's size.
std::optional<std::size_t> arrayLength(GVariant* body, const char* type, std::size_t index) {
    if (body == nullptr || !g_variant_is_of_type(body, G_VARIANT_TYPE(type))) return std::nullopt;
    const auto array = GlibRef<GVariant>::adopt(g_variant_get_child_value(body, index));
    return g_variant_n_children(array.get());
}

bool exceeds(GVariant* body, const char* type, std::size_t index, std::size_t limit) {
    const auto length = arrayLength(body, type, index);
    return length && *length > limit;
}

bool isOversized(std::string_view member, GVariant* body, std::size_t largestGroup) {
    if (member == "GetGroupProperties") {
        return exceeds(body, "(aias)", 0, largestGroup) || exceeds(body, "(aias)", 1, kMostPropertyNames);
    }
    if (member == "AboutToShowGroup") return exceeds(body, "(ai)", 0, largestGroup);
    if (member == "EventGroup") return exceeds(body, "(a(isvu))", 0, largestGroup);
    if (member == "GetLayout") return exceeds(body, "(iias)", 2, kMostPropertyNames);
    return false;
}

}  // namespace

DbusmenuGroupGuard::DbusmenuGroupGuard(GDBusConnection* busConnection, const char* objectPath, const Menu& menu)
    : connection{GlibRef<GDBusConnection>::share(busConnection)} {
    // The root is an item of its own, with id 0.
    guardedGroupSize.store(itemsIn(menu) + 1, std::memory_order_release);
    guardedPath.store(objectPath, std::memory_order_release);
    filter = g_dbus_connection_add_filter(connection.get(), onMessage, nullptr, nullptr);
}

DbusmenuGroupGuard::~DbusmenuGroupGuard() {
    if (filter != 0) g_dbus_connection_remove_filter(connection.get(), filter);
}

GDBusMessage* DbusmenuGroupGuard::onMessage(GDBusConnection* connection, GDBusMessage* message, gboolean incoming,
                                            gpointer) noexcept {
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) return message;
    const char* guarded = guardedPath.load(std::memory_order_acquire);
    const char* path = g_dbus_message_get_path(message);
    const char* interface = g_dbus_message_get_interface(message);
    const char* member = g_dbus_message_get_member(message);
    if (guarded == nullptr || path == nullptr || member == nullptr || std::string_view{guarded} != path) {
        return message;
    }
    // A call may leave the interface out; the member alone then chooses the method.
    if (interface != nullptr && kDbusmenuInterface != interface) return message;
    const auto limit = guardedGroupSize.load(std::memory_order_acquire);
    if (!isOversized(member, g_dbus_message_get_body(message), limit)) return message;

    if ((g_dbus_message_get_flags(message) & G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED) == 0) {
        // Sending is safe from this thread: it only queues the reply for it.
        const auto refusal = GlibRef<GDBusMessage>::adopt(
            g_dbus_message_new_method_error_literal(message, kLimitsExceeded, "More items than the menu has"));
        g_dbus_connection_send_message(connection, refusal.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
    }
    // Consumed: the message was passed in with its reference, which goes here.
    g_object_unref(message);
    return nullptr;
}

}  // namespace tvl
