#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "glib_session/glib_ref.hpp"
#include "glib_session/startup/startup_feedback.hpp"
#include "linux/file_manager/shown_folders.hpp"
#include "platform/workspace.hpp"

namespace tvl {

// Shows folders through the file manager on the session bus (D-Bus
// activation starts it when needed): through its own application interface
// (org.freedesktop.Application.Open on the well-known name its connection
// owns beside org.freedesktop.FileManager1), which is what lets the window
// take the focus with the trigger's token; else through its
// org.freedesktop.FileManager1 ShowFolders with the token as startup id;
// else, only when no file manager is there at all, through the default
// handler for the folder's URI. Never blocks: the outcome arrives later on
// the calling thread's main context and is dropped.
//
// Bounded against a file manager that never answers and a flood of requests:
// one show per folder in flight, a second for it merged into the first; a few
// in all, any more dropped; each call with a time-out of a few seconds, after
// which nothing else is tried, since the file manager may still show it.
//
// Notes each folder it shows and, once the file manager has taken it, the
// file manager's windows at that moment.
class DbusWorkspace final : public Workspace {
public:
    DbusWorkspace(ShowRecorder& shown, StartupFeedback& feedback);
    ~DbusWorkspace() override;
    DbusWorkspace(const DbusWorkspace&) = delete;
    DbusWorkspace& operator=(const DbusWorkspace&) = delete;

    void openFolderLocation(const std::string& folderPath, const ActivationToken& token) override;
    // The file manager's own "new-window" action where it has one, else the folder shown.
    void openNewWindow(const std::string& folderPath, const ActivationToken& token) override;
    // Also every token a merged, dropped or refused show leaves unused.
    void discardToken(const ActivationToken& token) override;

    // How many shows are on their way, not yet answered.
    std::size_t showsInFlight() const { return inFlight.size(); }

private:
    class Request;
    enum class Kind { folder, newWindow };

    void open(const std::string& folderPath, const ActivationToken& token, Kind kind);
    void finished(const std::string& key);
    // The application name the file manager's connection `owner` owns, once found: empty when it has none.
    const std::string* knownApplication(const std::string& owner) const;
    void rememberApplication(const std::string& owner, std::string name);

    ShowRecorder& shown;
    StartupFeedback& feedback;
    // Cancelled when the workspace goes, so that no answer arriving later
    // touches it or the shown folders.
    GlibRef<GCancellable> whileAlive;
    // By kind and URI; each request removes itself once the file manager
    // has answered it, or when it ends.
    std::map<std::string, Request*> inFlight;
    // Unique names are never reused on a bus, so one found stays right.
    std::string applicationOwner;
    std::string applicationName;
};

}  // namespace tvl
