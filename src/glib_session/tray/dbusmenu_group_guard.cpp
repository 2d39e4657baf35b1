#include "glib_session/tray/dbusmenu_group_guard.hpp"

#include <atomic>
#include <cstddef>
#include <optional>
#include <string_view>

#include "glib_session/tray/dbusmenu_event_senders.hpp"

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
// Made before main, so before GDBus's thread: no lock of GLib's hands it over.
DbusmenuEventSenders eventSenders;

constexpr const char* kEventType = "(isvu)";
constexpr const char* kEventGroupType = "(a(isvu))";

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

// How many events the call carries, when it is an event call of the right type.
std::optional<std::size_t> eventsIn(std::string_view member, GVariant* body) {
    if (member == "Event")
        return body != nullptr && g_variant_is_of_type(body, G_VARIANT_TYPE(kEventType)) ? std::optional<std::size_t>{1}
                                                                                         : std::nullopt;
    if (member == "EventGroup") return arrayLength(body, kEventGroupType, 0);
    return std::nullopt;
}

// One event with its timestamp replaced by `tag`.
GVariant* taggedEvent(GVariant* event, guint32 tag) {
    gint32 id = 0;
    const gchar* type = nullptr;
    GVariant* data = nullptr;
    guint32 timestamp = 0;
    g_variant_get(event, "(i&svu)", &id, &type, &data, &timestamp);
    GVariant* tagged = g_variant_new("(is@vu)", id, type, g_variant_new_variant(data), tag);
    g_variant_unref(data);
    return tagged;
}

// The body with every event's timestamp replaced by `tag`. libdbusmenu hands
// the timestamp on with the click, and the program has no use for a host's.
GVariant* taggedBody(std::string_view member, GVariant* body, guint32 tag) {
    if (member == "Event") return g_variant_ref_sink(taggedEvent(body, tag));
    const auto events = GlibRef<GVariant>::adopt(g_variant_get_child_value(body, 0));
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("a(isvu)"));
    for (gsize index = 0; index < g_variant_n_children(events.get()); ++index) {
        const auto event = GlibRef<GVariant>::adopt(g_variant_get_child_value(events.get(), index));
        g_variant_builder_add_value(&builder, taggedEvent(event.get(), tag));
    }
    return g_variant_ref_sink(g_variant_new("(@a(isvu))", g_variant_builder_end(&builder)));
}

// Refuses the call, and consumes it: it was passed in with its reference.
GDBusMessage* refuse(GDBusConnection* connection, GDBusMessage* message, const char* reason) {
    if ((g_dbus_message_get_flags(message) & G_DBUS_MESSAGE_FLAGS_NO_REPLY_EXPECTED) == 0) {
        // Sending is safe from this thread: it only queues the reply for it.
        const auto refusal =
            GlibRef<GDBusMessage>::adopt(g_dbus_message_new_method_error_literal(message, kLimitsExceeded, reason));
        g_dbus_connection_send_message(connection, refusal.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, nullptr, nullptr);
    }
    g_object_unref(message);
    return nullptr;
}

// The event call as libdbusmenu is to see it, tagged with its sender; or
// refused, when the sender has sent its share of events this second.
GDBusMessage* admitEvents(GDBusConnection* connection, GDBusMessage* message, std::string_view member,
                          std::size_t count) {
    const char* sender = g_dbus_message_get_sender(message);
    const auto tag = eventSenders.admit(sender != nullptr ? sender : "", count, g_get_monotonic_time());
    if (!tag) return refuse(connection, message, "More menu events than a host sends");
    // A copy, as a filter must make to change a message; it goes on in the original's place.
    GDBusMessage* tagged = g_dbus_message_copy(message, nullptr);
    if (tagged == nullptr) return refuse(connection, message, "A menu event that could not be read");
    const auto body = GlibRef<GVariant>::adopt(taggedBody(member, g_dbus_message_get_body(message), *tag));
    g_dbus_message_set_body(tagged, body.get());
    g_object_unref(message);
    return tagged;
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
    // A call may leave the interface out. GDBus answers such a call to a
    // registered object UnknownMethod itself, but the member alone names the
    // method on the wire, so it is guarded all the same.
    if (interface != nullptr && kDbusmenuInterface != interface) return message;
    const auto limit = guardedGroupSize.load(std::memory_order_acquire);
    GVariant* body = g_dbus_message_get_body(message);
    if (isOversized(member, body, limit)) return refuse(connection, message, "More items than the menu has");
    if (const auto events = eventsIn(member, body)) return admitEvents(connection, message, member, *events);
    return message;
}

std::string DbusmenuGroupGuard::senderOfEvent(std::uint32_t tag) { return eventSenders.senderOf(tag); }

}  // namespace tvl
