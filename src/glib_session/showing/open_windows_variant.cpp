#include "glib_session/showing/open_windows_variant.hpp"

#include <memory>
#include <string_view>

#include "linux/dbus/dbus_message.hpp"
#include "linux/file_manager/open_windows_reply.hpp"
#include "glib_session/glib_ref.hpp"

namespace tvl {

std::optional<std::vector<FileManagerWindow>> openWindowsFromGetReply(GVariant* reply) {
    if (reply == nullptr || !g_variant_is_of_type(reply, G_VARIANT_TYPE("(v)"))) return std::nullopt;
    if (g_variant_get_size(reply) > kMaxDbusMessageSize) return std::nullopt;
    // Put back on the wire as the reply it came in, and read there: the list
    // has one reading, with one set of bounds, whichever connection brought it.
    const auto message = GlibRef<GDBusMessage>::adopt(g_dbus_message_new());
    g_dbus_message_set_message_type(message.get(), G_DBUS_MESSAGE_TYPE_METHOD_RETURN);
    g_dbus_message_set_serial(message.get(), 1);
    g_dbus_message_set_reply_serial(message.get(), 1);
    g_dbus_message_set_body(message.get(), reply);
    gsize size = 0;
    const std::unique_ptr<guchar, void (*)(gpointer)> blob{
        g_dbus_message_to_blob(message.get(), &size, G_DBUS_CAPABILITY_FLAGS_NONE, nullptr), g_free};
    if (!blob) return std::nullopt;
    const auto parsed = parseDbusMessage(std::string_view{reinterpret_cast<const char*>(blob.get()), size});
    if (!parsed) return std::nullopt;
    return openWindowsFromReply(*parsed);
}

}  // namespace tvl
