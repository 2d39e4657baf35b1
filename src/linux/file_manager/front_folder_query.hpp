#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/dispatch.hpp"
#include "platform/front_folder.hpp"
#include "linux/dbus/dbus_connection_pool.hpp"
#include "linux/file_manager/front_location_tracker.hpp"
#include "linux/file_manager/shown_folders.hpp"
#include "linux/file_manager/x11_window_stack_reader.hpp"
#include "linux/process/main_loop_waits.hpp"

namespace tvl {

// Long enough for a busy file manager, short enough that a hung one costs one
// tracking tick or so rather than the bus's 25-second default.
inline constexpr std::chrono::milliseconds kFileManagerCallTimeout{3000};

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
    // On a kept connection, the call is sent from the main thread and its
    // reply read there as it comes, with no thread woken for it: a pass
    // costs the least a poller can. A connection still to be set up, a
    // second call at once and a look at the X server's window stack that
    // must ask the server are waited for on a background thread of `dispatch`.
    bool asksOnMainLoop() const override { return waits != nullptr; }
    void askFrontFolderOnMainLoop(std::function<void(FrontFolderAnswer)> answered) override;

    // The main loop's waits and queues, or none. Setting them ends a call
    // waiting on the main loop unanswered.
    void waitOnMainLoop(MainLoopWaits* waits, Dispatch* dispatch);

private:
    // A reply whose windows are still to be chosen from.
    struct ReplyWindows;
    std::uint64_t issueTicket();
    // The answer when the reply alone gives it, else its windows.
    std::variant<FrontFolderAnswer, ReplyWindows> read(DbusCallResult result, std::uint64_t ticket);
    // Reads the window stack, when the windows ask for it, and applies them.
    FrontFolderAnswer choose(ReplyWindows windows, std::uint64_t ticket);
    FrontFolderAnswer apply(ReplyWindows windows, std::uint64_t ticket, const std::optional<X11WindowStack>& stack);
    // What the main loop's connection shows: news, or the call's reply.
    void onReadable();
    void onDeadline();
    struct CallInFlight {
        std::unique_ptr<MainLoopWait> deadline;
        std::function<void(FrontFolderAnswer)> answered;
        std::uint64_t ticket = 0;
    };
    void answerOnMainLoop(DbusCallResult result, CallInFlight call);
    // The blocking call on a background thread, answered on the main one.
    void askInBackground(std::function<void(FrontFolderAnswer)> answered);
    void answerInBackground(std::function<FrontFolderAnswer()> work, std::function<void(FrontFolderAnswer)> answered);
    void catchUpUnlessLooking(const std::variant<FrontFolderAnswer, ReplyWindows>& read);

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

    // Touched on the main thread only.
    MainLoopWaits* waits = nullptr;
    Dispatch* dispatch = nullptr;
    // The main loop's own connection, taken from the pool once it is set up,
    // and waited for as long as it is kept: the loop then wakes only for
    // what comes on it.
    struct MainLoopConnection {
        std::unique_ptr<DbusWireConnection> connection;
        std::unique_ptr<MainLoopWait> readable;
    };
    std::unique_ptr<MainLoopConnection> mainLoop;
    std::optional<CallInFlight> inFlight;
};

}  // namespace tvl
