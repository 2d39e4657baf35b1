#include "e2e/bus_client.hpp"

namespace tvl::e2e {

namespace {

constexpr const char* kProgramName = "io.github.tovelin.Tovelin";
constexpr const char* kProgramPath = "/io/github/tovelin/Tovelin";
constexpr int kCallTimeoutMs = 5000;

}  // namespace

BusClient::BusClient(const std::string& address) {
    const auto flags = static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                         G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
    connection = g_dbus_connection_new_for_address_sync(address.c_str(), flags, nullptr, nullptr, nullptr);
}

BusClient::~BusClient() {
    if (connection == nullptr) return;
    g_dbus_connection_close_sync(connection, nullptr, nullptr);
    g_object_unref(connection);
}

bool BusClient::hasOwner(const std::string& name) {
    if (connection == nullptr) return false;
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(b)"),
                                                  G_DBUS_CALL_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr);
    if (reply == nullptr) return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned != FALSE;
}

void BusClient::activate() {
    if (connection == nullptr) return;
    GVariantBuilder platformData;
    g_variant_builder_init(&platformData, G_VARIANT_TYPE("a{sv}"));
    // No callback: sent with NO_REPLY_EXPECTED.
    g_dbus_connection_call(connection, kProgramName, kProgramPath, "org.freedesktop.Application", "Activate",
                           g_variant_new("(a{sv})", &platformData), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1,
                           nullptr, nullptr, nullptr);
    g_dbus_connection_flush_sync(connection, nullptr, nullptr);
}

bool BusClient::pingProgram() {
    if (connection == nullptr) return false;
    // A method of the application's own, answered on its main loop after the
    // calls queued before it (introspection and Peer.Ping are answered off it).
    GVariant* reply = g_dbus_connection_call_sync(connection, kProgramName, kProgramPath, "org.gtk.Actions", "List",
                                                  nullptr, G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                  kCallTimeoutMs, nullptr, nullptr);
    if (reply == nullptr) return false;
    g_variant_unref(reply);
    return true;
}

bool BusClient::showFolder(const std::string& uri) {
    if (connection == nullptr) return false;
    const gchar* uris[] = {uri.c_str(), nullptr};
    GVariant* reply = g_dbus_connection_call_sync(connection, "org.freedesktop.FileManager1",
                                                  "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
                                                  "ShowFolders", g_variant_new("(^ass)", uris, ""), nullptr,
                                                  G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, nullptr);
    if (reply == nullptr) return false;
    g_variant_unref(reply);
    return true;
}

std::optional<std::vector<FileManagerWindow>> BusClient::openWindows() {
    if (connection == nullptr) return std::nullopt;
    GVariant* reply = g_dbus_connection_call_sync(
        connection, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.DBus.Properties",
        "Get", g_variant_new("(ss)", "org.freedesktop.FileManager1", "OpenWindowsWithLocations"),
        G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, nullptr);
    if (reply == nullptr) return std::nullopt;
    GVariant* value = nullptr;
    g_variant_get(reply, "(v)", &value);
    g_variant_unref(reply);
    std::optional<std::vector<FileManagerWindow>> windows;
    if (g_variant_is_of_type(value, G_VARIANT_TYPE("a{sas}"))) {
        windows.emplace();
        GVariantIter iter;
        g_variant_iter_init(&iter, value);
        const gchar* id = nullptr;
        GVariantIter* uris = nullptr;
        while (g_variant_iter_next(&iter, "{&sas}", &id, &uris)) {
            FileManagerWindow window{.id = id, .locations = {}};
            const gchar* uri = nullptr;
            while (g_variant_iter_next(uris, "&s", &uri)) window.locations.emplace_back(uri);
            g_variant_iter_free(uris);
            windows->push_back(std::move(window));
        }
    }
    g_variant_unref(value);
    return windows;
}

std::string fileUri(const std::string& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string text = uri != nullptr ? uri : "";
    g_free(uri);
    return text;
}

std::string pathFromUri(const std::string& uri) {
    gchar* path = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    if (path == nullptr) return "";
    gchar* canonical = g_canonicalize_filename(path, "/");
    std::string text = canonical;
    g_free(canonical);
    g_free(path);
    return text;
}

}  // namespace tvl::e2e
