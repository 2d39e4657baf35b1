#include "platform/linux/dbus_script_service.hpp"

#include <gio/gio.h>

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "finder/finder_query.hpp"
#include "platform/linux/session/glib_ref.hpp"

namespace tvl {

namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
constexpr const char* kFileManagerInterface = "org.freedesktop.FileManager1";
constexpr const char* kWindowsProperty = "OpenWindowsWithLocations";

ScriptRun failed(std::int64_t number) {
    return {.error = ScriptError{ScriptErrorNumber{number}}, .resultText = std::nullopt};
}

ScriptRun answered(std::string text) { return {.error = std::nullopt, .resultText = std::move(text)}; }

std::int64_t errorNumberFor(const GError& error) {
    const GlibString remote{g_dbus_error_get_remote_error(&error)};
    const std::string name = remote ? remote.get() : "";
    if (name == "org.freedesktop.DBus.Error.AccessDenied") return kPermissionDeniedErrorNumber;
    if (name == "org.freedesktop.DBus.Error.ServiceUnknown" || name == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
        name == "org.freedesktop.DBus.Error.Disconnected") {
        return kFileManagerNotRunningErrorNumber;
    }
    if (name == "org.freedesktop.DBus.Error.NoReply" || name == "org.freedesktop.DBus.Error.Timeout" ||
        name == "org.freedesktop.DBus.Error.TimedOut" || g_error_matches(&error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT)) {
        return kFileManagerTimedOutErrorNumber;
    }
    if (g_error_matches(&error, G_IO_ERROR, G_IO_ERROR_CLOSED)) return kFileManagerNotRunningErrorNumber;
    return kFileManagerNoWindowListErrorNumber;
}

// A local file's path, canonical (no "." or "..", no trailing "/"), when the
// URI names one; anything else is not a folder this program can show.
std::optional<std::string> localPath(const char* uri) {
    gchar* host = nullptr;
    const GlibString file{g_filename_from_uri(uri, &host, nullptr)};
    const GlibString hostname{host};
    if (!file) return std::nullopt;
    if (hostname && g_strcmp0(hostname.get(), "localhost") != 0) return std::nullopt;
    const GlibString canonical{g_canonicalize_filename(file.get(), "/")};
    return std::string{canonical.get()};
}

// One spelling per location, so that locations compare as text. The file
// manager re-encodes the URIs it is given; GLib's own escaping of the decoded
// path is the common form. Done without GFile, whose VFS modules would start
// talking to their daemons.
std::string normalisedLocation(const char* uri) {
    const auto path = localPath(uri);
    if (!path) return uri;
    const GlibString again{g_filename_to_uri(path->c_str(), nullptr, nullptr)};
    return again ? std::string{again.get()} : std::string{uri};
}

// The a{sas} property: window object path to the locations shown in it,
// newest window first.
std::optional<std::vector<FileManagerWindow>> windowsFrom(GVariant& reply) {
    if (!g_variant_is_of_type(&reply, G_VARIANT_TYPE("(v)"))) return std::nullopt;
    const auto boxed = GlibRef<GVariant>::adopt(g_variant_get_child_value(&reply, 0));
    const auto dictionary = GlibRef<GVariant>::adopt(g_variant_get_variant(boxed.get()));
    if (!g_variant_is_of_type(dictionary.get(), G_VARIANT_TYPE("a{sas}"))) return std::nullopt;

    std::vector<FileManagerWindow> windows;
    const gsize count = g_variant_n_children(dictionary.get());
    windows.reserve(count);
    for (gsize index = 0; index < count; ++index) {
        const auto entry = GlibRef<GVariant>::adopt(g_variant_get_child_value(dictionary.get(), index));
        const auto key = GlibRef<GVariant>::adopt(g_variant_get_child_value(entry.get(), 0));
        const auto uris = GlibRef<GVariant>::adopt(g_variant_get_child_value(entry.get(), 1));
        FileManagerWindow window{.id = g_variant_get_string(key.get(), nullptr), .locations = {}};
        const gsize uriCount = g_variant_n_children(uris.get());
        for (gsize uriIndex = 0; uriIndex < uriCount; ++uriIndex) {
            const auto uri = GlibRef<GVariant>::adopt(g_variant_get_child_value(uris.get(), uriIndex));
            window.locations.push_back(normalisedLocation(g_variant_get_string(uri.get(), nullptr)));
        }
        windows.push_back(std::move(window));
    }
    return windows;
}

// A folder's POSIX path with a trailing "/", the form the front-folder script
// answers in; any other location, or none, is the empty text.
std::string resultTextFor(const std::optional<std::string>& location) {
    if (!location) return "";
    auto path = localPath(location->c_str());
    if (!path) return "";
    if (path->empty() || path->back() != '/') path->push_back('/');
    return std::move(*path);
}

}  // namespace

class FrontFolderScript final : public Script {
public:
    explicit FrontFolderScript(DbusScriptService& service) : service{service} {}
    ScriptRun executeAndReturnError() override { return service.runFrontFolderQuery(); }

private:
    DbusScriptService& service;
};

DbusScriptService::DbusScriptService(ShownFolders& shown) : shown{shown} {}

std::unique_ptr<Script> DbusScriptService::scriptWithSource(std::string_view source) {
    if (source != kFrontFolderScript) return nullptr;
    return std::make_unique<FrontFolderScript>(*this);
}

ScriptRun DbusScriptService::runFrontFolderQuery() {
    std::uint64_t ticket = 0;
    {
        const std::lock_guard lock{mutex};
        ticket = ++lastIssued;
    }

    GlibError error;
    // The shared session connection, held only for this call: a reference kept
    // here would outlive a bus that goes away.
    const auto bus = GlibRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, GlibErrorSlot{error}));
    if (!bus) return failed(kFileManagerNotRunningErrorNumber);

    // No auto-start: asking where the user is must not launch a file manager.
    const auto reply = GlibRef<GVariant>::adopt(g_dbus_connection_call_sync(
        bus.get(), kFileManagerName, kFileManagerPath, "org.freedesktop.DBus.Properties", "Get",
        g_variant_new("(ss)", kFileManagerInterface, kWindowsProperty), nullptr, G_DBUS_CALL_FLAGS_NO_AUTO_START,
        kFileManagerCallTimeoutMs, nullptr, GlibErrorSlot{error}));
    if (!reply) return failed(error ? errorNumberFor(*error) : kFileManagerNoWindowListErrorNumber);

    const auto windows = windowsFrom(*reply.get());
    if (!windows) return failed(kFileManagerNoWindowListErrorNumber);

    const std::lock_guard lock{mutex};
    if (ticket < lastApplied) return answered(resultTextFor(tracker.lastFront()));
    lastApplied = ticket;
    std::optional<std::string> shownLocation;
    if (auto uri = shown.takeShown()) shownLocation = normalisedLocation(uri->c_str());
    return answered(resultTextFor(tracker.front(*windows, shownLocation)));
}

}  // namespace tvl
