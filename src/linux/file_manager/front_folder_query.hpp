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
#include "linux/file_manager/front_folder_ask_rule.hpp"
#include "linux/file_manager/front_folder_source.hpp"
#include "linux/file_manager/window_properties.hpp"
#include "linux/file_manager/front_location_tracker.hpp"
#include "linux/file_manager/shown_folders.hpp"
#include "linux/x11/x11_window_stack_reader.hpp"
#include "linux/process/main_loop_waits.hpp"

namespace tvl {

// Long enough for a busy file manager, short enough that a hung one costs one
// tracking tick or so rather than the bus's 25-second default.
inline constexpr std::chrono::milliseconds kFileManagerCallTimeout{3000};

// Answers the front folder from whatever the owner of the file manager's name
// (org.freedesktop.FileManager1) offers, asked synchronously on the calling
// thread over the session bus that the environment names when the query is
// made: its OpenWindowsWithLocations property; where it has none, the object
// our extension module publishes on its connection, whose front window then
// says which window the user is looking at; where neither is there, KDE's
// activity manager, whose front resource counts only when it is a local
// folder. The source that answered is remembered, so that a pass makes one
// call. The bus's AccessDenied is the refusal; any other failure (no bus, no
// owner, no answer in time, no source, a reply of the wrong type) is no
// folder. With `windowStack`, the window the X server has in front tells
// which of the file manager's windows the user is looking at.
class FrontFolderQuery final : public FrontFolderService {
public:
    explicit FrontFolderQuery(ShownFolders& shown, std::unique_ptr<X11WindowStackReader> windowStack = nullptr);

    FrontFolderAnswer askFrontFolder() override;
    // On a connection kept open, the call is sent from the main thread and its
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
    std::variant<FrontFolderAnswer, ReplyWindows> read(FrontFolderSource source, DbusCallResult result,
                                                       std::uint64_t ticket);
    std::variant<FrontFolderAnswer, ReplyWindows> readWindows(FrontFolderSource source, DbusMessage reply,
                                                              std::uint64_t ticket);
    FrontFolderAnswer readFocusedResource(const DbusMessage& reply, std::uint64_t ticket);
    // The source to ask first, when one has answered before and is still to be trusted.
    std::optional<FrontFolderSource> rememberedSource();
    void remember(std::optional<FrontFolderSource> source);
    // Asks the sources in turn, from the remembered one, until one answers;
    // blocks the calling thread.
    std::pair<FrontFolderSource, DbusCallResult> askSources();
    // Reads the window stack, when the windows ask for it, and applies them.
    FrontFolderAnswer choose(ReplyWindows windows, std::uint64_t ticket);
    FrontFolderAnswer apply(ReplyWindows windows, std::uint64_t ticket, const std::optional<X11WindowStackLook>& look);
    // The window stack's version when the last guess drew on it and the X server has reported no change since.
    std::optional<std::uint64_t> standingWindowStackVersion(const std::string& owner);
    // What the main loop's connection shows: signals, or the call's reply.
    void onReadable();
    void onDeadline();
    struct CallInFlight {
        std::unique_ptr<MainLoopWait> deadline;
        std::function<void(FrontFolderAnswer)> answered;
        std::uint64_t ticket = 0;
        FrontFolderSource source = FrontFolderSource::openWindowsProperty;
    };
    void answerOnMainLoop(DbusCallResult result, CallInFlight call);
    // The blocking call on a background thread, answered on the main one.
    void askInBackground(std::function<void(FrontFolderAnswer)> answered);
    void answerInBackground(std::function<FrontFolderAnswer()> work, std::function<void(FrontFolderAnswer)> answered);
    void catchUpUnlessLooking(const std::variant<FrontFolderAnswer, ReplyWindows>& read);
    // The main loop's connection goes, and what it followed with it.
    void dropMainLoop();
    // After a pass that asked at `askedAt`: when a source answered, the ask
    // rule learns it was read in full, and its changes are followed, from its sender.
    void followAnswerer(std::chrono::steady_clock::time_point askedAt);
    // Takes in what came since the last pass: the source's changes, the
    // bus's signals of the file manager's owner, the X server's events of the windows.
    void takeInSignals();
    // A pass that asks nothing: the value a change came with, or the last
    // answer. False when it must ask after all.
    bool answerFromSignals(FrontFolderPass pass, const std::function<void(FrontFolderAnswer)>& answered);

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
    // no show since and the window stack as it was (or none consulted), make
    // the same guess: the windows are then neither parsed nor compared.
    struct AppliedReply {
        std::string sender;
        std::string signature;
        bool bigEndian = false;
        std::string body;
        bool consultedWindowStack = false;
        // The version of the stack the guess was drawn from, when one was seen.
        std::optional<std::uint64_t> windowStackVersion;

        // `stackVersion`: the window stack's as it stands, when known without a look.
        bool isRepeatedBy(const DbusMessage& reply, std::optional<std::uint64_t> stackVersion) const {
            const bool sameStack = !consultedWindowStack || (windowStackVersion && stackVersion == windowStackVersion);
            return sameStack && reply.bigEndian == bigEndian && reply.sender == sender &&
                   reply.signature == signature && reply.body == body;
        }
    };
    std::optional<AppliedReply> lastReply;
    // The source that answered last, and when it was found. A source found
    // only because the others were missing is looked for again now and then:
    // the extension's object appears with the file manager's first window.
    std::optional<FrontFolderSource> answeringSource;
    std::chrono::steady_clock::time_point answeringSourceFound;
    // The source and sender of the last reply read, until the main loop follows them.
    struct Answerer {
        FrontFolderSource source;
        std::string sender;
    };
    std::optional<Answerer> lastAnswerer;
    // Whether the sender last asked about is known to announce its changes.
    struct Announcer {
        std::string sender;
        bool known = false;
    };
    std::optional<Announcer> checkedAnnouncer;
    // Asks the bus, once per sender, whether it owns the name of the one
    // program known to announce `source`'s changes; blocks the calling thread.
    void checkAnnouncer(FrontFolderSource source, const DbusCallResult& result);
    bool announcesChanges(FrontFolderSource source, const std::string& sender);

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
    // The changes followed on the main loop's connection: of which source,
    // from which sender, by which match rule, and who owned the file
    // manager's name then.
    struct Subscription {
        FrontFolderSource source;
        std::string sender;
        std::string rule;
        std::string fileManagerOwner;
    };
    std::optional<Subscription> subscription;
    FrontFolderAskRule askRule;
    // The whole new state a change came with, until a pass takes it.
    std::optional<WindowProperties> pendingValue;
};

}  // namespace tvl
