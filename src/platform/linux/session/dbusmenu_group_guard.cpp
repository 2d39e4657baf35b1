#include "platform/linux/session/dbusmenu_group_guard.hpp"

#include <optional>
#include <string_view>
#include <utility>

namespace tvl {

namespace {

constexpr std::string_view kDbusmenuInterface = "com.canonical.dbusmenu";
constexpr const char* kLimitsExceeded = "org.freedesktop.DBus.Error.LimitsExceeded";
// More than the properties libdbusmenu knows for an item (label, type,
// shortcut, enabled, visible, icons, toggles, children-display, ...).
constexpr std::size_t kMostPropertyNames = 32;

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

DbusmenuGroupGuard::DbusmenuGroupGuard(GDBusConnection* busConnection, std::string objectPath, const Menu& menu)
    : connection{GlibRef<GDBusConnection>::share(busConnection)} {
    // Freed by GDBus once no filter call can still be using it.
    // The root is an item of its own, with id 0.
    auto* limits = new Limits{std::move(objectPath), itemsIn(menu) + 1};
    filter = g_dbus_connection_add_filter(connection.get(), onMessage, limits, freeLimits);
}

DbusmenuGroupGuard::~DbusmenuGroupGuard() {
    if (filter != 0) g_dbus_connection_remove_filter(connection.get(), filter);
}

GDBusMessage* DbusmenuGroupGuard::onMessage(GDBusConnection* connection, GDBusMessage* message, gboolean incoming,
                                            gpointer limits) noexcept {
    if (!incoming || g_dbus_message_get_message_type(message) != G_DBUS_MESSAGE_TYPE_METHOD_CALL) return message;
    const auto* bounds = static_cast<const Limits*>(limits);
    const char* path = g_dbus_message_get_path(message);
    const char* interface = g_dbus_message_get_interface(message);
    const char* member = g_dbus_message_get_member(message);
    if (path == nullptr || member == nullptr || bounds->objectPath != path) return message;
    // A call may leave the interface out; the member alone then chooses the method.
    if (interface != nullptr && kDbusmenuInterface != interface) return message;
    if (!isOversized(member, g_dbus_message_get_body(message), bounds->largestGroup)) return message;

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

void DbusmenuGroupGuard::freeLimits(gpointer limits) noexcept { delete static_cast<Limits*>(limits); }

}  // namespace tvl
