#include "e2e/bus_client.hpp"

#include "platform/linux/session/glib_ref.hpp"
#include "platform/linux/session/open_windows_variant.hpp"

namespace tvl::e2e {

namespace {

constexpr const char* kProgramName = "io.github.tovelin.Tovelin";
constexpr const char* kProgramPath = "/io/github/tovelin/Tovelin";
constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
constexpr int kCallTimeoutMs = 5000;

GlibRef<GVariant> call(GDBusConnection* connection, const char* name, const char* path, const char* interface,
                       const char* method, GVariant* parameters, const GVariantType* replyType) {
    if (connection == nullptr) return {};
    return GlibRef<GVariant>::adopt(g_dbus_connection_call_sync(connection, name, path, interface, method,
                                                                parameters, replyType, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                                kCallTimeoutMs, nullptr, nullptr));
}

// The value of a property, unboxed; nothing on any error.
GlibRef<GVariant> propertyValue(GDBusConnection* connection, const char* name, const char* path,
                                const char* interface, const char* property) {
    const auto reply = call(connection, name, path, "org.freedesktop.DBus.Properties", "Get",
                            g_variant_new("(ss)", interface, property), G_VARIANT_TYPE("(v)"));
    if (!reply) return {};
    const auto boxed = GlibRef<GVariant>::adopt(g_variant_get_child_value(reply.get(), 0));
    return GlibRef<GVariant>::adopt(g_variant_get_variant(boxed.get()));
}

}  // namespace

BusClient::BusClient(const std::string& address) {
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    connection = GlibRef<GDBusConnection>::adopt(
        g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr));
}

BusClient::~BusClient() {
    if (connection) g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
}

bool BusClient::hasOwner(const std::string& name) {
    const auto reply = call(connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "NameHasOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"));
    if (!reply) return false;
    gboolean owned = FALSE;
    g_variant_get(reply.get(), "(b)", &owned);
    return owned != FALSE;
}

void BusClient::activate() {
    if (!connection) return;
    GVariantBuilder platformData;
    g_variant_builder_init(&platformData, G_VARIANT_TYPE("a{sv}"));
    // No callback: sent with NO_REPLY_EXPECTED.
    g_dbus_connection_call(connection.get(), kProgramName, kProgramPath, "org.freedesktop.Application", "Activate",
                           g_variant_new("(a{sv})", &platformData), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                           nullptr, nullptr, nullptr);
    g_dbus_connection_flush_sync(connection.get(), nullptr, nullptr);
}

bool BusClient::showFolder(const std::string& uri) {
    const gchar* uris[] = {uri.c_str(), nullptr};
    return static_cast<bool>(call(connection.get(), kFileManagerName, kFileManagerPath, kFileManagerName, "ShowFolders",
                                  g_variant_new("(^ass)", uris, ""), nullptr));
}

std::optional<std::vector<FileManagerWindow>> BusClient::openWindows() {
    const auto reply = call(connection.get(), kFileManagerName, kFileManagerPath, "org.freedesktop.DBus.Properties", "Get",
                            g_variant_new("(ss)", kFileManagerName, "OpenWindowsWithLocations"), G_VARIANT_TYPE("(v)"));
    if (!reply) return std::nullopt;
    return openWindowsFromGetReply(reply.get());
}

std::optional<guint32> BusClient::uint32Property(const std::string& name, const std::string& path,
                                                 const std::string& interface, const std::string& property) {
    const auto value = propertyValue(connection.get(), name.c_str(), path.c_str(), interface.c_str(), property.c_str());
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32)) return std::nullopt;
    return g_variant_get_uint32(value.get());
}

bool BusClient::callWithoutArguments(const std::string& name, const std::string& path, const std::string& interface,
                                     const std::string& method) {
    return static_cast<bool>(
        call(connection.get(), name.c_str(), path.c_str(), interface.c_str(), method.c_str(), nullptr, nullptr));
}

std::string fileUri(const std::string& path) {
    const GlibString uri{g_filename_to_uri(path.c_str(), nullptr, nullptr)};
    return uri ? uri.get() : "";
}

std::string pathFromUri(const std::string& uri) {
    const GlibString path{g_filename_from_uri(uri.c_str(), nullptr, nullptr)};
    if (!path) return "";
    const GlibString canonical{g_canonicalize_filename(path.get(), "/")};
    return canonical.get();
}

}  // namespace tvl::e2e
