// A stand-in for a tray panel: reads a StatusNotifierItem as a panel does and
// clicks it, on the session bus it is started on.
//
//   tovelin_fake_tray_panel SERVICE show
//   tovelin_fake_tray_panel SERVICE icon
//   tovelin_fake_tray_panel SERVICE click LABEL
//   tovelin_fake_tray_panel SERVICE activate [COUNT] | secondary-activate
//   tovelin_fake_tray_panel SERVICE group-properties COUNT
//   tovelin_fake_tray_panel SERVICE request METHOD COUNT [no-interface]
//   tovelin_fake_tray_panel SERVICE events COUNT ID
//   tovelin_fake_tray_panel SERVICE --token TOKEN COMMAND ...
//
// SERVICE is what the item registered with the watcher; the item is at
// /StatusNotifierItem there. "show" prints each of the item's properties as
// "NAME=VALUE" (GVariant text, by name; IconPixmap as its sizes, "16x16
// 22x22"), then its menu as libdbusmenu-glib's client sees it, one line per
// item ("item label=…", "separator"), a submenu's items indented by two
// spaces, and last the top-level items' shortcuts on one line ("shortcuts:
// Control+o - …"). "icon" reads the icon as a host without it installed
// would: first each file of IconName (or of its symbolic or panel variant)
// under IconThemePath's hicolor theme, one line each ("theme
// hicolor/16x16/apps/NAME.png"), then each pixmap as its size and two of its
// pixels, the top left corner and the one at (width/2, height*13/16), as ARGB
// in hex ("pixmap 16x16 corner=00000000 inside=ff62a0ea"); a pixmap whose
// bytes are not four per pixel fails. "click" sends the menu item with that
// label a click and waits for the outcome of the event; "activate" clicks the
// item itself COUNT times (once by default), one call right after the other.
// "group-properties" asks the menu for the properties of COUNT items at once
// (ids 0, 1, 2, ... in one GetGroupProperties) and prints "answered N" with the
// number of items in the reply, or "refused ERROR" with the D-Bus error's name.
// "request" sends the menu's METHOD naming COUNT of what it takes
// (GetGroupProperties and AboutToShowGroup: ids; GetLayout: property names),
// without an interface on the message with "no-interface", and prints
// "answered" or "refused ERROR". "events" sends COUNT clicks on item ID, a few
// at a time as fast as they are answered, and prints "answered A refused R" once every reply is in (refused:
// LimitsExceeded; answered: any other reply, an error among them).
// "--token" provides TOKEN (ProvideXdgActivationToken) right before the command.
// Ends with status 0, or 1 and a reason on standard error; every wait has a deadline.

#include <gio/gio.h>
#include <libdbusmenu-glib/client.h>
#include <libdbusmenu-glib/menuitem.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "linux/main_context_wait.hpp"
#include "glib_session/glib_ref.hpp"

namespace {

using tvl::GlibRef;
using tvl::GlibString;

constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kItemInterface = "org.kde.StatusNotifierItem";
constexpr int kCallTimeoutMs = 5000;

int fail(const std::string& reason) {
    std::fprintf(stderr, "tovelin_fake_tray_panel: %s\n", reason.c_str());
    return 1;
}

GlibRef<GVariant> call(GDBusConnection* connection, const std::string& service, const char* interface,
                       const char* method, GVariant* parameters, const GVariantType* replyType) {
    return GlibRef<GVariant>::adopt(
        g_dbus_connection_call_sync(connection, service.c_str(), kItemPath, interface, method, parameters, replyType,
                                    G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, nullptr));
}

std::string shortcutText(GVariant* shortcut) {
    if (shortcut == nullptr || !g_variant_is_of_type(shortcut, G_VARIANT_TYPE("aas"))) return "";
    std::string text;
    for (gsize combination = 0; combination < g_variant_n_children(shortcut); ++combination) {
        const auto keys = GlibRef<GVariant>::adopt(g_variant_get_child_value(shortcut, combination));
        if (!text.empty()) text += ",";
        for (gsize key = 0; key < g_variant_n_children(keys.get()); ++key) {
            const auto name = GlibRef<GVariant>::adopt(g_variant_get_child_value(keys.get(), key));
            if (key > 0) text += "+";
            text += g_variant_get_string(name.get(), nullptr);
        }
    }
    return text;
}

void printItems(DbusmenuMenuitem* parent, const std::string& indent) {
    for (GList* child = dbusmenu_menuitem_get_children(parent); child != nullptr; child = child->next) {
        auto* item = static_cast<DbusmenuMenuitem*>(child->data);
        if (g_strcmp0(dbusmenu_menuitem_property_get(item, DBUSMENU_MENUITEM_PROP_TYPE),
                      DBUSMENU_CLIENT_TYPES_SEPARATOR) == 0) {
            std::printf("%sseparator\n", indent.c_str());
            continue;
        }
        std::string line = indent + "item";
        if (const char* label = dbusmenu_menuitem_property_get(item, DBUSMENU_MENUITEM_PROP_LABEL)) {
            line += std::string{" label="} + label;
        }
        std::printf("%s\n", line.c_str());
        printItems(item, indent + "  ");
    }
}

DbusmenuMenuitem* findItem(DbusmenuMenuitem* parent, const std::string& label) {
    for (GList* child = dbusmenu_menuitem_get_children(parent); child != nullptr; child = child->next) {
        auto* item = static_cast<DbusmenuMenuitem*>(child->data);
        const char* itemLabel = dbusmenu_menuitem_property_get(item, DBUSMENU_MENUITEM_PROP_LABEL);
        if (itemLabel != nullptr && itemLabel == label) return item;
        if (auto* found = findItem(item, label)) return found;
    }
    return nullptr;
}

GlibRef<GVariant> property(GDBusConnection* connection, const std::string& service, const char* name) {
    const auto reply = call(connection, service, "org.freedesktop.DBus.Properties", "Get",
                            g_variant_new("(ss)", kItemInterface, name), G_VARIANT_TYPE("(v)"));
    if (!reply) return {};
    GVariant* boxed = nullptr;
    g_variant_get(reply.get(), "(v)", &boxed);
    return GlibRef<GVariant>::adopt(boxed);
}

std::string stringProperty(GDBusConnection* connection, const std::string& service, const char* name,
                           const GVariantType* type) {
    const auto value = property(connection, service, name);
    if (!value || !g_variant_is_of_type(value.get(), type)) return "";
    return g_variant_get_string(value.get(), nullptr);
}

std::string menuPath(GDBusConnection* connection, const std::string& service) {
    return stringProperty(connection, service, "Menu", G_VARIANT_TYPE_OBJECT_PATH);
}

struct Pixmap {
    gint32 width = 0;
    gint32 height = 0;
    GlibRef<GVariant> bytes;
};

std::vector<Pixmap> pixmaps(GVariant* value) {
    std::vector<Pixmap> found;
    if (value == nullptr || !g_variant_is_of_type(value, G_VARIANT_TYPE("a(iiay)"))) return found;
    for (gsize index = 0; index < g_variant_n_children(value); ++index) {
        Pixmap pixmap;
        GVariant* bytes = nullptr;
        g_variant_get_child(value, index, "(ii@ay)", &pixmap.width, &pixmap.height, &bytes);
        pixmap.bytes = GlibRef<GVariant>::adopt(bytes);
        found.push_back(std::move(pixmap));
    }
    return found;
}

std::string pixmapSizes(GVariant* value) {
    std::string sizes;
    for (const auto& pixmap : pixmaps(value)) {
        if (!sizes.empty()) sizes += " ";
        sizes += std::to_string(pixmap.width) + "x" + std::to_string(pixmap.height);
    }
    return sizes;
}

// The pixel at (x, y) as eight hex digits, in the order its bytes come.
std::string pixel(const Pixmap& pixmap, gint32 x, gint32 y) {
    gsize size = 0;
    const auto* bytes = static_cast<const unsigned char*>(g_variant_get_fixed_array(pixmap.bytes.get(), &size, 1));
    const auto at = (static_cast<gsize>(y) * static_cast<gsize>(pixmap.width) + static_cast<gsize>(x)) * 4;
    char text[9];
    std::snprintf(text, sizeof text, "%02x%02x%02x%02x", bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]);
    return text;
}

int showIcon(GDBusConnection* connection, const std::string& service) {
    const auto name = stringProperty(connection, service, "IconName", G_VARIANT_TYPE_STRING);
    const std::filesystem::path theme =
        stringProperty(connection, service, "IconThemePath", G_VARIANT_TYPE_STRING) + "/hicolor";
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& size : std::filesystem::directory_iterator{theme, error}) {
        for (const auto& file : std::filesystem::directory_iterator{size.path() / "apps", error}) {
            const auto stem = file.path().stem().string();
            if (stem == name || stem == name + "-symbolic" || stem == name + "-panel") {
                files.push_back(std::filesystem::relative(file.path(), theme.parent_path()).string());
            }
        }
    }
    std::sort(files.begin(), files.end());
    for (const auto& file : files) std::printf("theme %s\n", file.c_str());
    const auto value = property(connection, service, "IconPixmap");
    for (const auto& pixmap : pixmaps(value.get())) {
        const auto size = g_variant_n_children(pixmap.bytes.get());
        if (pixmap.width <= 0 || pixmap.height <= 0 ||
            size != static_cast<gsize>(pixmap.width) * static_cast<gsize>(pixmap.height) * 4) {
            return fail("a pixmap of " + std::to_string(size) + " bytes for " + std::to_string(pixmap.width) + "x" +
                        std::to_string(pixmap.height));
        }
        std::printf("pixmap %dx%d corner=%s inside=%s\n", pixmap.width, pixmap.height, pixel(pixmap, 0, 0).c_str(),
                    pixel(pixmap, pixmap.width / 2, pixmap.height * 13 / 16).c_str());
    }
    return 0;
}

// The client asks only for what every panel draws; a panel that shows
// shortcuts asks for them itself, item by item in menu order.
int showShortcuts(GDBusConnection* connection, const std::string& service, const std::string& path) {
    const auto reply = GlibRef<GVariant>::adopt(
        g_dbus_connection_call_sync(connection, service.c_str(), path.c_str(), "com.canonical.dbusmenu", "GetLayout",
                                    g_variant_new_parsed("(0, -1, ['shortcut'])"), G_VARIANT_TYPE("(u(ia{sv}av))"),
                                    G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, nullptr));
    if (!reply) return fail("the menu answers no layout");
    const auto root = GlibRef<GVariant>::adopt(g_variant_get_child_value(reply.get(), 1));
    const auto children = GlibRef<GVariant>::adopt(g_variant_get_child_value(root.get(), 2));
    std::string line = "shortcuts:";
    for (gsize index = 0; index < g_variant_n_children(children.get()); ++index) {
        const auto boxed = GlibRef<GVariant>::adopt(g_variant_get_child_value(children.get(), index));
        const auto child = GlibRef<GVariant>::adopt(g_variant_get_variant(boxed.get()));
        const auto properties = GlibRef<GVariant>::adopt(g_variant_get_child_value(child.get(), 1));
        const auto shortcut = GlibRef<GVariant>::adopt(
            g_variant_lookup_value(properties.get(), DBUSMENU_MENUITEM_PROP_SHORTCUT, nullptr));
        line += " " + (shortcut ? shortcutText(shortcut.get()) : std::string{"-"});
    }
    std::printf("%s\n", line.c_str());
    return 0;
}

struct EventOutcome {
    bool arrived = false;
};

void onEventResult(DbusmenuClient*, GObject*, gchar*, GVariant*, guint, gpointer, gpointer outcome) {
    static_cast<EventOutcome*>(outcome)->arrived = true;
}

int useMenu(GDBusConnection* connection, const std::string& service, const std::string& command,
            const std::string& label) {
    const auto path = menuPath(connection, service);
    if (path.empty()) return fail("the item names no menu");
    const auto client = GlibRef<DbusmenuClient>::adopt(dbusmenu_client_new(service.c_str(), path.c_str()));
    bool laidOut = false;
    g_signal_connect(client.get(), DBUSMENU_CLIENT_SIGNAL_LAYOUT_UPDATED,
                     G_CALLBACK(+[](DbusmenuClient*, gpointer flag) { *static_cast<bool*>(flag) = true; }), &laidOut);
    const bool ready = tvl::test::iterateUntil([&] {
        DbusmenuMenuitem* root = dbusmenu_client_get_root(client.get());
        return laidOut && root != nullptr && dbusmenu_menuitem_get_children(root) != nullptr;
    });
    if (!ready) return fail("the menu never arrived");
    DbusmenuMenuitem* root = dbusmenu_client_get_root(client.get());
    if (command == "show") {
        printItems(root, "");
        return showShortcuts(connection, service, path);
    }
    DbusmenuMenuitem* item = findItem(root, label);
    if (item == nullptr) return fail("no menu item labelled " + label);
    EventOutcome outcome;
    g_signal_connect(client.get(), DBUSMENU_CLIENT_SIGNAL_EVENT_RESULT, G_CALLBACK(onEventResult), &outcome);
    dbusmenu_menuitem_handle_event(item, DBUSMENU_MENUITEM_EVENT_ACTIVATED, g_variant_new_int32(0), 0);
    if (!tvl::test::iterateUntil([&] { return outcome.arrived; })) return fail("the click had no outcome");
    return 0;
}

GVariant* idsVariant(int count) {
    GVariantBuilder ids;
    g_variant_builder_init(&ids, G_VARIANT_TYPE("ai"));
    for (int id = 0; id < count; ++id) g_variant_builder_add(&ids, "i", id);
    return g_variant_builder_end(&ids);
}

GVariant* namesVariant(int count) {
    GVariantBuilder names;
    g_variant_builder_init(&names, G_VARIANT_TYPE("as"));
    for (int name = 0; name < count; ++name)
        g_variant_builder_add(&names, "s", ("name-" + std::to_string(name)).c_str());
    return g_variant_builder_end(&names);
}

// The menu's METHOD naming `count` ids or property names; the reply, or nothing and why.
GlibRef<GVariant> askMenu(GDBusConnection* connection, const std::string& service, const std::string& method, int count,
                          bool withInterface, std::string& refusal) {
    const auto path = menuPath(connection, service);
    if (path.empty()) {
        refusal = "(no menu)";
        return {};
    }
    GVariant* parameters = method == "GetGroupProperties"
                               ? g_variant_new("(@ai@as)", idsVariant(count), namesVariant(0))
                           : method == "AboutToShowGroup" ? g_variant_new("(@ai)", idsVariant(count))
                                                          : g_variant_new("(ii@as)", 0, -1, namesVariant(count));
    GError* error = nullptr;
    GlibRef<GVariant> reply;
    if (withInterface) {
        reply = GlibRef<GVariant>::adopt(g_dbus_connection_call_sync(
            connection, service.c_str(), path.c_str(), "com.canonical.dbusmenu", method.c_str(), parameters, nullptr,
            G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, &error));
    } else {
        // GDBus's own calls always name the interface; a message of its own leaves it out.
        const auto message = GlibRef<GDBusMessage>::adopt(
            g_dbus_message_new_method_call(service.c_str(), path.c_str(), nullptr, method.c_str()));
        g_dbus_message_set_body(message.get(), parameters);
        const auto answer = GlibRef<GDBusMessage>::adopt(g_dbus_connection_send_message_with_reply_sync(
            connection, message.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, kCallTimeoutMs, nullptr, nullptr, &error));
        if (answer && !g_dbus_message_to_gerror(answer.get(), &error)) {
            reply = GlibRef<GVariant>::share(g_dbus_message_get_body(answer.get()));
        }
    }
    if (!reply) {
        const GlibString name{g_dbus_error_get_remote_error(error)};
        refusal = name ? name.get() : "(no D-Bus error)";
        g_error_free(error);
    }
    return reply;
}

int askGroupProperties(GDBusConnection* connection, const std::string& service, int count) {
    std::string refusal;
    const auto reply = askMenu(connection, service, "GetGroupProperties", count, true, refusal);
    if (!reply) {
        std::printf("refused %s\n", refusal.c_str());
        return 0;
    }
    const auto items = GlibRef<GVariant>::adopt(g_variant_get_child_value(reply.get(), 0));
    std::printf("answered %zu\n", static_cast<std::size_t>(g_variant_n_children(items.get())));
    return 0;
}

int askRequest(GDBusConnection* connection, const std::string& service, const std::string& method, int count,
               bool withInterface) {
    std::string refusal;
    const auto reply = askMenu(connection, service, method, count, withInterface, refusal);
    if (reply) {
        std::printf("answered\n");
    } else {
        std::printf("refused %s\n", refusal.c_str());
    }
    return 0;
}

struct EventReplies {
    int answered = 0;
    int refused = 0;
};

void onEventReply(GObject* connection, GAsyncResult* result, gpointer replies) {
    auto* counts = static_cast<EventReplies*>(replies);
    GError* error = nullptr;
    const auto reply =
        GlibRef<GVariant>::adopt(g_dbus_connection_call_finish(G_DBUS_CONNECTION(connection), result, &error));
    // The menu's own answer for an item it does not have is an error too, but an answer.
    const GlibString name{error != nullptr ? g_dbus_error_get_remote_error(error) : nullptr};
    if (error != nullptr) g_error_free(error);
    ++(name && g_strcmp0(name.get(), "org.freedesktop.DBus.Error.LimitsExceeded") == 0 ? counts->refused
                                                                                       : counts->answered);
}

int sendEvents(GDBusConnection* connection, const std::string& service, int count, int id) {
    const auto path = menuPath(connection, service);
    if (path.empty()) return fail("the item names no menu");
    EventReplies replies;
    // A few in flight at a time: the bus itself refuses a connection too many replies to wait for.
    constexpr int kInFlight = 32;
    int sent = 0;
    const auto finished = [&] {
        const int done = replies.answered + replies.refused;
        for (; sent < count && sent - done < kInFlight; ++sent) {
            g_dbus_connection_call(connection, service.c_str(), path.c_str(), "com.canonical.dbusmenu", "Event",
                                   g_variant_new("(isvu)", id, "clicked", g_variant_new_int32(0), 0U), nullptr,
                                   G_DBUS_CALL_FLAGS_NO_AUTO_START, kCallTimeoutMs, nullptr, onEventReply, &replies);
        }
        return done == count;
    };
    if (!tvl::test::iterateUntil(finished, std::chrono::seconds{60})) return fail("not every event was answered");
    std::printf("answered %d refused %d\n", replies.answered, replies.refused);
    return 0;
}

int showProperties(GDBusConnection* connection, const std::string& service) {
    const auto reply = call(connection, service, "org.freedesktop.DBus.Properties", "GetAll",
                            g_variant_new("(s)", kItemInterface), G_VARIANT_TYPE("(a{sv})"));
    if (!reply) return fail("the item answers no properties");
    GVariant* all = nullptr;
    g_variant_get(reply.get(), "(@a{sv})", &all);
    const auto properties = GlibRef<GVariant>::adopt(all);
    GVariantIter iter;
    g_variant_iter_init(&iter, properties.get());
    const gchar* name = nullptr;
    GVariant* value = nullptr;
    while (g_variant_iter_next(&iter, "{&sv}", &name, &value)) {
        const auto owned = GlibRef<GVariant>::adopt(value);
        if (g_strcmp0(name, "IconPixmap") == 0) {
            std::printf("%s=%s\n", name, pixmapSizes(owned.get()).c_str());
            continue;
        }
        const GlibString text{g_variant_print(owned.get(), FALSE)};
        std::printf("%s=%s\n", name, text.get());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs(
            "usage: tovelin_fake_tray_panel SERVICE show | icon | click LABEL | activate | secondary-activate"
            " | group-properties COUNT | request METHOD COUNT [no-interface] | events COUNT ID;"
            " --token TOKEN before any\n",
            stderr);
        return 2;
    }
    const std::string service = argv[1];
    const auto connection = GlibRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
    if (!connection) return fail("no session bus");
    if (argc >= 5 && std::string{argv[2]} == "--token") {
        if (!call(connection.get(), service, kItemInterface, "ProvideXdgActivationToken", g_variant_new("(s)", argv[3]),
                  nullptr)) {
            return fail("ProvideXdgActivationToken failed");
        }
        // The command's arguments in the places they have without the option.
        argv[3] = argv[1];
        argv += 2;
        argc -= 2;
    }
    const std::string command = argv[2];
    int status = 0;
    if (command == "show") {
        status = showProperties(connection.get(), service);
        if (status == 0) status = useMenu(connection.get(), service, command, "");
    } else if (command == "icon") {
        status = showIcon(connection.get(), service);
    } else if (command == "click" && argc == 4) {
        status = useMenu(connection.get(), service, command, argv[3]);
    } else if (command == "group-properties" && argc == 4) {
        status = askGroupProperties(connection.get(), service, std::atoi(argv[3]));
    } else if (command == "request" && (argc == 5 || argc == 6)) {
        status = askRequest(connection.get(), service, argv[3], std::atoi(argv[4]),
                            argc == 5 || std::string{argv[5]} != "no-interface");
    } else if (command == "events" && argc == 5) {
        status = sendEvents(connection.get(), service, std::atoi(argv[3]), std::atoi(argv[4]));
    } else if (command == "activate" || command == "secondary-activate") {
        const char* method = command == "activate" ? "Activate" : "SecondaryActivate";
        const int count = command == "activate" && argc == 4 ? std::atoi(argv[3]) : 1;
        for (int sent = 0; sent < count && status == 0; ++sent) {
            if (!call(connection.get(), service, kItemInterface, method, g_variant_new("(ii)", 0, 0), nullptr)) {
                status = fail(std::string{method} + " failed");
            }
        }
    } else {
        return fail("unknown command " + command);
    }
    std::fflush(stdout);
    return status;
}
