#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/front_folder.hpp"
#include "platform/linux/dbus/dbus_connection_pool.hpp"
#include "platform/linux/file_manager/front_location_tracker.hpp"
#include "platform/linux/file_manager/shown_folders.hpp"
#include "platform/linux/file_manager/x11_window_stack_reader.hpp"

namespace tvl {

// Long enough for a busy file manager, short enough that a hung one costs one
// tracking tick or so rather than the bus's 25-second default.
inline constexpr int kFileManagerCallTimeoutMs = 3000;

// Answers the front folder from the file manager's OpenWindowsWithLocations
// property (org.freedesktop.FileManager1), asked synchronously on the calling
// thread over the session bus that the environment names when the query is
// made. The bus's AccessDenied is the refusal; any other failure (no bus, no
// owner, no answer in time, no such property, a reply of the wrong type) is
// no folder. With `windowStack`, the window the X server has in front tells
// which of the file manager's windows the user is looking at.
class FrontFolderQuery final : public FrontFolderService {
public:
    explicit FrontFolderQuery(ShownFolders& shown, std::unique_ptr<X11WindowStackReader> windowStack = nullptr);

    FrontFolderAnswer askFrontFolder() override;

private:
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
    // The last reply the tracker took, as it came. The same bytes again, with
    // no show since and no window stack to consult, make the same guess: the
    // windows are then neither parsed nor compared.
    struct AppliedReply {
        std::string sender;
        std::string signature;
        bool bigEndian = false;
        std::string body;
        bool consultedWindowStack = false;

        bool isRepeatedBy(const DbusMessage& reply) const {
            return !consultedWindowStack && reply.bigEndian == bigEndian && reply.sender == sender &&
                   reply.signature == signature && reply.body == body;
        }
    };
    std::optional<AppliedReply> lastReply;
};

}  // namespace tvl
