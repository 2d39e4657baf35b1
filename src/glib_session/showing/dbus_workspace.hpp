#pragma once

#include <chrono>
#include <cstddef>
#include <map>
#include <string>

#include "glib_session/glib_ref.hpp"
#include "glib_session/startup/startup_feedback.hpp"
#include "linux/file_manager/shown_folders.hpp"
#include "platform/workspace.hpp"

namespace tvl {

// How long the workspace waits for the file manager and the bus.
struct DbusWorkspaceTiming {
    // Each call. A file manager this late may still show the folder, so
    // nothing else is tried after it: that would be a second window.
    std::chrono::milliseconds callTimeout{5000};
    // A call that D-Bus activation delivers: the file manager it starts may
    // take a while to come up on a busy machine, and the bus itself answers
    // with an error when the start fails (by its own limit, 25 s by default).
    std::chrono::milliseconds activationTimeout{30000};
    // A file manager the bus started for a show, which took it, is watched
    // this long: one that leaves the bus within it opened nothing (caja
    // started by the bus may answer and leave), and the default handler
    // opens the folder. A file manager that shows a window stays longer.
    std::chrono::milliseconds startedWatch{5000};
    // A search for the file manager's application name that could not finish
    // (a crowded bus, answers that did not come from the bus) is made again
    // for the same file manager no sooner than this.
    std::chrono::milliseconds lookupRetry{60000};
};

// Shows folders through the file manager on the session bus, in the best way
// it offers (the table of known file managers says which): its own
// application interface where Open brings forward the window already on the
// folder, which is also what lets the window take the focus with the
// trigger's token; our extension's PresentFolder, which brings that window
// forward; else org.freedesktop.FileManager1 ShowFolders with the token as
// startup id. Every call goes to the unique name that owns the file manager's
// name, never to a well-known name that can change hands. When no file
// manager runs, the user's default folder handler is launched when it is a
// file manager we know, else D-Bus activation starts one; one that cannot be
// started, or dies on starting (before answering, or right after), leaves
// the folder to the default handler, once. Never blocks: the outcome arrives
// later on the calling thread's main context and is dropped.
//
// Bounded against a file manager that never answers and a flood of requests:
// one show per folder in flight, a second for it merged into the first; a few
// in all, any more dropped; each call with a time-out of a few seconds.
//
// Notes each folder it shows and, once the file manager has taken it, the
// file manager's windows at that moment.
class DbusWorkspace final : public Workspace {
public:
    DbusWorkspace(ShowRecorder& shown, StartupFeedback& feedback, DbusWorkspaceTiming timing = {});
    ~DbusWorkspace() override;
    DbusWorkspace(const DbusWorkspace&) = delete;
    DbusWorkspace& operator=(const DbusWorkspace&) = delete;

    void openFolderLocation(const std::string& folderPath, const ActivationToken& token) override;
    // A new window, the way the file manager opens one.
    void openNewWindow(const std::string& folderPath, const ActivationToken& token) override;
    // Also every token a merged, dropped or refused show leaves unused.
    void discardToken(const ActivationToken& token) override;

    // How many shows are on their way, not yet answered.
    std::size_t showsInFlight() const { return inFlight.size(); }

private:
    class Request;
    enum class Kind { folder, newWindow };
    // What a finished search found for one file manager's connection.
    struct Application {
        std::string owner;
        // Empty when it has none.
        std::string name;
        // Its org.freedesktop.Application object is where its name puts it.
        bool hasObject = false;
    };

    void open(const std::string& folderPath, const ActivationToken& token, Kind kind);
    void finished(const std::string& key);
    // What a finished search found for `owner`; null when it must search.
    const Application* knownApplication(const std::string& owner) const;
    void rememberApplication(Application found);
    void searchUnfinished(const std::string& owner);

    ShowRecorder& shown;
    StartupFeedback& feedback;
    const DbusWorkspaceTiming timing;
    // Cancelled when the workspace goes, so that no answer arriving later
    // touches it or the shown folders.
    GlibRef<GCancellable> whileAlive;
    // By kind and URI; each request removes itself once the file manager
    // has answered it, or when it ends.
    std::map<std::string, Request*> inFlight;
    // Unique names are never reused on a bus, so one found stays right; a
    // new owner is searched afresh.
    Application application;
    // The owner whose search could not finish, and when (monotonic, µs).
    std::string unfinishedOwner;
    gint64 unfinishedAt = 0;
};

}  // namespace tvl
