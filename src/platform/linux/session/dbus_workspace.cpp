#include "platform/linux/session/dbus_workspace.hpp"

#include <gio/gio.h>

#include <array>
#include <cstdint>
#include <memory>
#include <utility>

#include "platform/linux/dbus_script_service.hpp"
#include "platform/linux/session/glib_ref.hpp"
#include "platform/linux/session/open_windows_variant.hpp"

namespace tvl {

namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
constexpr const char* kFileManagerInterface = "org.freedesktop.FileManager1";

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
        askWindows(std::move(request), bus);
    }

    // As soon as the file manager has taken the folder, before the user can
    // act: what the user does from then on is measured against these windows.
    static void askWindows(std::unique_ptr<ShowFolderRequest> request, GDBusConnection* bus) {
        GCancellable* cancellable = request->whileWorkspaceLives.get();
        g_dbus_connection_call(bus, kFileManagerName, kFileManagerPath, "org.freedesktop.DBus.Properties", "Get",
                               g_variant_new("(ss)", kFileManagerInterface, "OpenWindowsWithLocations"),
                               G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, kFileManagerCallTimeoutMs,
                               cancellable, onWindows, request.release());
    }

    static void noteWindows(std::unique_ptr<ShowFolderRequest> request, GDBusConnection* bus, GAsyncResult* result) {
        // Cancelled once the workspace is gone, and with it perhaps the shown folders.
        const auto reply = GlibRef<GVariant>::adopt(g_dbus_connection_call_finish(bus, result, nullptr));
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
