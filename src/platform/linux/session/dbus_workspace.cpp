#include "platform/linux/session/dbus_workspace.hpp"

#include <gio/gio.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/linux/dbus_script_service.hpp"
#include "platform/linux/session/dbus_reply.hpp"
#include "platform/linux/session/glib_ref.hpp"
#include "platform/linux/session/open_windows_variant.hpp"

namespace tvl {

namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
constexpr const char* kFileManagerInterface = "org.freedesktop.FileManager1";
constexpr const char* kBusName = "org.freedesktop.DBus";

// The body of the method return to a message sent with
// g_dbus_connection_send_message_with_reply, when `sender` sent it with this
// signature. GDBus matches a reply by its serial alone, and any peer on the
// bus may send one with the right serial; the bus itself sets the sender.
GlibRef<GVariant> replyBody(GDBusConnection* bus, GAsyncResult* result, const std::string& sender,
                            const char* signature) {
    const auto reply =
        GlibRef<GDBusMessage>::adopt(g_dbus_connection_send_message_with_reply_finish(bus, result, nullptr));
    if (!reply || g_strcmp0(g_dbus_message_get_sender(reply.get()), sender.c_str()) != 0) return {};
    return GlibRef<GVariant>::share(methodReturnBody(reply.get(), signature));
}

// One folder on its way to the file manager. Each asynchronous step owns it
// and hands it to the next; the last one frees it.
class ShowFolderRequest {
public:
    ShowFolderRequest(std::string uri, ShownFolders& shown, std::uint64_t show, GCancellable* whileWorkspaceLives)
        : uri{std::move(uri)}, shown{shown}, show{show},
          whileWorkspaceLives{GlibRef<GCancellable>::share(whileWorkspaceLives)} {}

    static void start(std::unique_ptr<ShowFolderRequest> request) {
        g_bus_get(G_BUS_TYPE_SESSION, nullptr, onBus, request.release());
    }

private:
    static std::unique_ptr<ShowFolderRequest> adopt(gpointer data) {
        return std::unique_ptr<ShowFolderRequest>{static_cast<ShowFolderRequest*>(data)};
    }
    static void onBus(GObject*, GAsyncResult* result, gpointer data) noexcept { askFileManager(adopt(data), result); }
    static void onShown(GObject* bus, GAsyncResult* result, gpointer data) noexcept {
        checkShown(adopt(data), G_DBUS_CONNECTION(bus), result);
    }
    static void onOwner(GObject* bus, GAsyncResult* result, gpointer data) noexcept {
        askWindows(adopt(data), G_DBUS_CONNECTION(bus), result);
    }
    static void onWindows(GObject* bus, GAsyncResult* result, gpointer data) noexcept {
        noteWindows(adopt(data), G_DBUS_CONNECTION(bus), result);
    }
    static void onLaunched(GObject*, GAsyncResult* result, gpointer data) noexcept { finish(adopt(data), result); }

    static void askFileManager(std::unique_ptr<ShowFolderRequest> request, GAsyncResult* busResult) {
        const auto bus = GlibRef<GDBusConnection>::adopt(g_bus_get_finish(busResult, nullptr));
        if (!bus) return openWithDefaultHandler(std::move(request));
        const std::array<const gchar*, 2> uris{request->uri.c_str(), nullptr};
        // No NO_AUTO_START flag: D-Bus activation starts the file manager, as
        // opening a folder would start it on any desktop.
        g_dbus_connection_call(bus.get(), kFileManagerName, kFileManagerPath, kFileManagerInterface, "ShowFolders",
                               g_variant_new("(^ass)", uris.data(), ""), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                               nullptr, onShown, request.release());
    }

    static void checkShown(std::unique_ptr<ShowFolderRequest> request, GDBusConnection* bus, GAsyncResult* result) {
        // Any reply but an error means the file manager took the folder.
        const auto reply = GlibRef<GVariant>::adopt(g_dbus_connection_call_finish(bus, result, nullptr));
        if (!reply) return openWithDefaultHandler(std::move(request));
        askOwner(std::move(request), bus);
    }

    // As soon as the file manager has taken the folder, before the user can
    // act: what the user does from then on is measured against its windows,
    // taken only from the peer that owns the file manager's name.
    static void askOwner(std::unique_ptr<ShowFolderRequest> request, GDBusConnection* bus) {
        const auto message = GlibRef<GDBusMessage>::adopt(
            g_dbus_message_new_method_call(kBusName, "/org/freedesktop/DBus", kBusName, "GetNameOwner"));
        g_dbus_message_set_body(message.get(), g_variant_new("(s)", kFileManagerName));
        send(std::move(request), bus, message.get(), onOwner);
    }

    static void askWindows(std::unique_ptr<ShowFolderRequest> request, GDBusConnection* bus, GAsyncResult* result) {
        const auto owner = replyBody(bus, result, kBusName, "(s)");
        if (!owner) return;
        const gchar* name = nullptr;
        g_variant_get(owner.get(), "(&s)", &name);
        request->owner = name;
        const auto message = GlibRef<GDBusMessage>::adopt(g_dbus_message_new_method_call(
            request->owner.c_str(), kFileManagerPath, "org.freedesktop.DBus.Properties", "Get"));
        g_dbus_message_set_body(message.get(),
                                g_variant_new("(ss)", kFileManagerInterface, "OpenWindowsWithLocations"));
        g_dbus_message_set_flags(message.get(), G_DBUS_MESSAGE_FLAGS_NO_AUTO_START);
        send(std::move(request), bus, message.get(), onWindows);
    }

    // Cancelled once the workspace is gone, and with it perhaps the shown folders.
    static void send(std::unique_ptr<ShowFolderRequest> request, GDBusConnection* bus, GDBusMessage* message,
                     GAsyncReadyCallback onReply) {
        GCancellable* cancellable = request->whileWorkspaceLives.get();
        g_dbus_connection_send_message_with_reply(bus, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE,
                                                  kFileManagerCallTimeoutMs, nullptr, cancellable, onReply,
                                                  request.release());
    }

    static void noteWindows(std::unique_ptr<ShowFolderRequest> request, GDBusConnection* bus, GAsyncResult* result) {
        const auto reply = replyBody(bus, result, request->owner, "(v)");
        if (auto windows = openWindowsFromGetReply(reply.get())) {
            request->shown.noteWindowsAfterShow(request->show, std::move(*windows));
        }
    }

    // The asynchronous launch: the synchronous one reports success for a
    // handler that dies at once, and would hold up the main loop besides.
    static void openWithDefaultHandler(std::unique_ptr<ShowFolderRequest> request) {
        const std::string& uri = request->uri;
        g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, onLaunched, request.release());
    }

    static void finish(std::unique_ptr<ShowFolderRequest>, GAsyncResult* result) {
        // Unreported, like every opening: a folder that cannot be shown goes unnoticed.
        g_app_info_launch_default_for_uri_finish(result, nullptr);
    }

    const std::string uri;
    ShownFolders& shown;
    const std::uint64_t show;
    const GlibRef<GCancellable> whileWorkspaceLives;
    // The unique name that owned the file manager's name right after the show.
    std::string owner;
};

}  // namespace

DbusWorkspace::DbusWorkspace(ShownFolders& shownFolders)
    : shown{shownFolders}, whileAlive{GlibRef<GCancellable>::adopt(g_cancellable_new())} {}

DbusWorkspace::~DbusWorkspace() { g_cancellable_cancel(whileAlive.get()); }

void DbusWorkspace::openFolderLocation(const std::string& folderPath) {
    // GLib's escaping, so spaces, "#", "%", line feeds and non-ASCII names
    // survive; it refuses a relative path, which cannot be a folder location.
    const GlibString uri{g_filename_to_uri(folderPath.c_str(), nullptr, nullptr)};
    if (!uri) return;
    // Before the call: the file manager may answer the next query before it answers this one.
    const auto show = shown.noteShown(uri.get());
    ShowFolderRequest::start(std::make_unique<ShowFolderRequest>(uri.get(), shown, show, whileAlive.get()));
}

}  // namespace tvl
