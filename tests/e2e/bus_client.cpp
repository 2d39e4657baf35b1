#include "e2e/bus_client.hpp"

#include <algorithm>
#include <map>
#include <set>
#include <utility>

#include "glib_session/glib_ref.hpp"
#include "glib_session/showing/open_windows_variant.hpp"

namespace tvl::e2e {

namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
// D-Bus's own default: a peer slow on a loaded machine is not taken for one that never answers.
constexpr int kCallTimeoutMs = 25000;

GlibRef<GVariant> call(GDBusConnection* connection, const char* name, const char* path, const char* interface,
                       const char* method, GVariant* parameters, const GVariantType* replyType) {
    if (connection == nullptr) return {};
    return GlibRef<GVariant>::adopt(g_dbus_connection_call_sync(connection, name, path, interface, method, parameters,
                                                                replyType, G_DBUS_CALL_FLAGS_NO_AUTO_START,
                                                                kCallTimeoutMs, nullptr, nullptr));
}

// The value of a property, unboxed; nothing on any error.
GlibRef<GVariant> propertyValue(GDBusConnection* connection, const char* name, const char* path, const char* interface,
                                const char* property) {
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

std::string BusClient::nameOwner(const std::string& name) {
    const auto reply = call(connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                            "GetNameOwner", g_variant_new("(s)", name.c_str()), G_VARIANT_TYPE("(s)"));
    if (!reply) return "";
    const gchar* owner = nullptr;
    g_variant_get(reply.get(), "(&s)", &owner);
    return owner;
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

bool BusClient::activateAction(const std::string& name) {
    GVariantBuilder platformData;
    g_variant_builder_init(&platformData, G_VARIANT_TYPE("a{sv}"));
    GVariantBuilder parameters;
    g_variant_builder_init(&parameters, G_VARIANT_TYPE("av"));
    GVariant* arguments = g_variant_new("(sava{sv})", name.c_str(), &parameters, &platformData);
    return static_cast<bool>(call(connection.get(), kProgramName, kProgramPath, "org.freedesktop.Application",
                                  "ActivateAction", arguments, nullptr));
}

void BusClient::activateActionWithoutReply(const std::string& name, int times) {
    if (!connection) return;
    for (int sent = 0; sent < times; ++sent) {
        GVariantBuilder platformData;
        g_variant_builder_init(&platformData, G_VARIANT_TYPE("a{sv}"));
        GVariantBuilder parameters;
        g_variant_builder_init(&parameters, G_VARIANT_TYPE("av"));
        // No callback: sent with NO_REPLY_EXPECTED.
        g_dbus_connection_call(connection.get(), kProgramName, kProgramPath, "org.freedesktop.Application",
                               "ActivateAction", g_variant_new("(sava{sv})", name.c_str(), &parameters, &platformData),
                               nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, nullptr, nullptr);
    }
    g_dbus_connection_flush_sync(connection.get(), nullptr, nullptr);
}

std::optional<std::vector<std::string>> BusClient::actionNames() {
    const auto reply = call(connection.get(), kProgramName, kProgramPath, "org.gtk.Actions", "DescribeAll", nullptr,
                            G_VARIANT_TYPE("(a{s(bgav)})"));
    if (!reply) return std::nullopt;
    const auto actions = GlibRef<GVariant>::adopt(g_variant_get_child_value(reply.get(), 0));
    std::vector<std::string> names;
    for (gsize index = 0; index < g_variant_n_children(actions.get()); ++index) {
        const auto entry = GlibRef<GVariant>::adopt(g_variant_get_child_value(actions.get(), index));
        const auto name = GlibRef<GVariant>::adopt(g_variant_get_child_value(entry.get(), 0));
        names.emplace_back(g_variant_get_string(name.get(), nullptr));
    }
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// One menu of an org.gtk.Menus reply, by its group and menu number.
using MenuId = std::pair<guint32, guint32>;
using MenuItems = std::vector<GlibRef<GVariant>>;

constexpr int kMenuDepthLimit = 8;

std::string stringAttribute(GVariant* item, const char* name) {
    const gchar* text = nullptr;
    return g_variant_lookup(item, name, "&s", &text) ? std::string{" "} + name + "=" + text : std::string{};
}

void renderMenu(const std::map<MenuId, MenuItems>& menus, MenuId id, const std::string& indent, int depth,
                std::vector<std::string>& lines) {
    const auto found = menus.find(id);
    if (found == menus.end() || depth > kMenuDepthLimit) {
        lines.push_back(indent + "missing");
        return;
    }
    for (const auto& item : found->second) {
        MenuId linked;
        if (g_variant_lookup(item.get(), ":section", "(uu)", &linked.first, &linked.second)) {
            lines.push_back(indent + "section");
            renderMenu(menus, linked, indent + "  ", depth + 1, lines);
            continue;
        }
        lines.push_back(indent + "item" + stringAttribute(item.get(), "label") + stringAttribute(item.get(), "action") +
                        stringAttribute(item.get(), "accel"));
        if (g_variant_lookup(item.get(), ":submenu", "(uu)", &linked.first, &linked.second)) {
            lines.push_back(indent + "  submenu");
            renderMenu(menus, linked, indent + "    ", depth + 1, lines);
        }
    }
}

}  // namespace

std::optional<std::vector<std::string>> BusClient::exportedMenu(const std::string& path) {
    std::map<MenuId, MenuItems> menus;
    std::set<guint32> asked;
    std::set<guint32> wanted{0};
    // Submenus live in groups of their own, numbered only once their parent is read.
    while (!wanted.empty() && asked.size() < kMenuDepthLimit) {
        const guint32 group = *wanted.begin();
        wanted.erase(wanted.begin());
        asked.insert(group);
        GVariantBuilder groups;
        g_variant_builder_init(&groups, G_VARIANT_TYPE("au"));
        g_variant_builder_add(&groups, "u", group);
        const auto reply = call(connection.get(), kProgramName, path.c_str(), "org.gtk.Menus", "Start",
                                g_variant_new("(au)", &groups), G_VARIANT_TYPE("(a(uuaa{sv}))"));
        if (!reply) return std::nullopt;
        const auto entries = GlibRef<GVariant>::adopt(g_variant_get_child_value(reply.get(), 0));
        for (gsize index = 0; index < g_variant_n_children(entries.get()); ++index) {
            const auto entry = GlibRef<GVariant>::adopt(g_variant_get_child_value(entries.get(), index));
            MenuId id;
            GVariant* items = nullptr;
            g_variant_get(entry.get(), "(uu@aa{sv})", &id.first, &id.second, &items);
            const auto ownedItems = GlibRef<GVariant>::adopt(items);
            auto& list = menus[id];
            for (gsize itemIndex = 0; itemIndex < g_variant_n_children(items); ++itemIndex) {
                auto item = GlibRef<GVariant>::adopt(g_variant_get_child_value(items, itemIndex));
                for (const char* link : {":section", ":submenu"}) {
                    MenuId linked;
                    if (g_variant_lookup(item.get(), link, "(uu)", &linked.first, &linked.second) &&
                        !asked.contains(linked.first)) {
                        wanted.insert(linked.first);
                    }
                }
                list.push_back(std::move(item));
            }
        }
    }
    if (!menus.contains(MenuId{0, 0})) return std::nullopt;
    std::vector<std::string> lines;
    renderMenu(menus, MenuId{0, 0}, "", 0, lines);
    return lines;
}

bool BusClient::showFolder(const std::string& uri) {
    const gchar* uris[] = {uri.c_str(), nullptr};
    return static_cast<bool>(call(connection.get(), kFileManagerName, kFileManagerPath, kFileManagerName, "ShowFolders",
                                  g_variant_new("(^ass)", uris, ""), nullptr));
}

std::optional<std::vector<FileManagerWindow>> BusClient::openWindows() {
    const auto reply =
        call(connection.get(), kFileManagerName, kFileManagerPath, "org.freedesktop.DBus.Properties", "Get",
             g_variant_new("(ss)", kFileManagerName, "OpenWindowsWithLocations"), G_VARIANT_TYPE("(v)"));
    if (!reply) return std::nullopt;
    return openWindowsFromGetReply(reply.get());
}

std::optional<std::vector<FileManagerWindow>> BusClient::extensionWindows() {
    const auto reply =
        call(connection.get(), kFileManagerName, kExtensionWindowsPath, "org.freedesktop.DBus.Properties", "Get",
             g_variant_new("(ss)", kExtensionWindowsInterface, "OpenWindowsWithLocations"), G_VARIANT_TYPE("(v)"));
    if (!reply) return std::nullopt;
    return openWindowsFromGetReply(reply.get());
}

std::optional<guint32> BusClient::uint32Property(const std::string& name, const std::string& path,
                                                 const std::string& interface, const std::string& property) {
    const auto value = propertyValue(connection.get(), name.c_str(), path.c_str(), interface.c_str(), property.c_str());
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_UINT32)) return std::nullopt;
    return g_variant_get_uint32(value.get());
}

std::optional<std::string> BusClient::stringProperty(const std::string& name, const std::string& path,
                                                     const std::string& interface, const std::string& property) {
    const auto value = propertyValue(connection.get(), name.c_str(), path.c_str(), interface.c_str(), property.c_str());
    if (!value || !g_variant_is_of_type(value.get(), G_VARIANT_TYPE_STRING)) return std::nullopt;
    return std::string{g_variant_get_string(value.get(), nullptr)};
}

bool BusClient::startService(const std::string& name) {
    return static_cast<bool>(call(connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus", "StartServiceByName", g_variant_new("(su)", name.c_str(), 0u),
                                  G_VARIANT_TYPE("(u)")));
}

bool BusClient::setActivationEnvironment(const Environment& environment) {
    GVariantBuilder variables;
    g_variant_builder_init(&variables, G_VARIANT_TYPE("a{ss}"));
    for (const auto& entry : environment.entries()) {
        const auto equals = entry.find('=');
        g_variant_builder_add(&variables, "{ss}", entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str());
    }
    return static_cast<bool>(call(connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                  "org.freedesktop.DBus", "UpdateActivationEnvironment",
                                  g_variant_new("(a{ss})", &variables), nullptr));
}

GlibRef<GVariant> BusClient::callMethod(const std::string& name, const std::string& path, const std::string& interface,
                                        const std::string& method, GVariant* parameters,
                                        const GVariantType* replyType) {
    return call(connection.get(), name.c_str(), path.c_str(), interface.c_str(), method.c_str(), parameters, replyType);
}

bool BusClient::callWithoutArguments(const std::string& name, const std::string& path, const std::string& interface,
                                     const std::string& method) {
    return static_cast<bool>(callMethod(name, path, interface, method, nullptr));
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
