#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "platform/linux/dbus/dbus_connection_pool.hpp"
#include "platform/linux/file_manager/x11_window_stack_reader.hpp"
#include "platform/linux/front_location_tracker.hpp"
#include "platform/linux/shown_folders.hpp"
#include "platform/script_service.hpp"

namespace tvl {

// Error numbers in the script service's own terms, so that only a refusal
// (-1743, kPermissionDeniedErrorNumber) reads as one.
// No session bus, or nobody owns the file manager's name.
inline constexpr std::int64_t kFileManagerNotRunningErrorNumber = -600;
// The file manager did not answer within kFileManagerCallTimeoutMs.
inline constexpr std::int64_t kFileManagerTimedOutErrorNumber = -1712;
// Any other failure: no such property, a reply of the wrong type, another D-Bus error.
inline constexpr std::int64_t kFileManagerNoWindowListErrorNumber = -1728;

// Long enough for a busy file manager, short enough that a hung one costs one
// tracking tick or so rather than the bus's 25-second default.
inline constexpr int kFileManagerCallTimeoutMs = 3000;

// Answers the front-folder script from the file manager's
// OpenWindowsWithLocations property (org.freedesktop.FileManager1), asked
// synchronously on the calling thread over the session bus that the
// environment names when the service is made. Accepts no other script.
// With `windowStack`, the window the X server has in front tells which of
// the file manager's windows the user is looking at.
class DbusScriptService final : public ScriptService {
public:
    explicit DbusScriptService(ShownFolders& shown, std::unique_ptr<X11WindowStackReader> windowStack = nullptr);

    std::unique_ptr<Script> scriptWithSource(std::string_view source) override;

private:
    friend class FrontFolderScript;
    ScriptRun runFrontFolderQuery();

    ShownFolders& shown;
    // Its own connections, without GLib: every mode asks the file manager,
    // and the diagnostic modes must start without loading GLib.
    DbusConnectionPool bus;
    const std::unique_ptr<X11WindowStackReader> windowStack;
    std::mutex mutex;
    FrontLocationTracker tracker;
    // Calls overlap; a reply older than one already seen must not undo what
    // the newer one showed.
    std::uint64_t lastIssued = 0;
    std::uint64_t lastApplied = 0;
};

}  // namespace tvl
