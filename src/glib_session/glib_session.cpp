// The session module's entry point: the GLib desktop session, offered to the
// program through the plain C calls of session_module_abi.h.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "glib_session/application/glib_application.hpp"
#include "glib_session/glib_silence.hpp"
#include "glib_session/main_loop/glib_dispatch.hpp"
#include "glib_session/main_loop/glib_main_loop_waits.hpp"
#include "glib_session/notice/notification_alerts.hpp"
#include "glib_session/showing/dbus_workspace.hpp"
#include "glib_session/startup/compositor_startup_feedback.hpp"
#include "linux/file_manager/shown_folders.hpp"
#include "linux/session/session_module_abi.h"

namespace tvl {

namespace {

// Null becomes an empty string, as constructing a std::string from a null pointer is undefined.
std::string textOf(const char* text) { return text != nullptr ? text : ""; }
// The length decides where the text ends, so it needs no terminator and may contain zero bytes.
std::string textOf(const char* text, std::size_t length) { return text != nullptr ? std::string{text, length} : ""; }

// Work the program handed over: run here, released once from here.
class HandedWork {
public:
    explicit HandedWork(TvlWork work) : work{work} {}
    HandedWork(const HandedWork&) = delete;
    HandedWork& operator=(const HandedWork&) = delete;
    // Releases the context even when run was never called, as for work dropped before it came due.
    ~HandedWork() {
        if (work.release != nullptr) work.release(work.context);
    }
    void run() const {
        if (work.run != nullptr) work.run(work.context);
    }

private:
    TvlWork work;
};

// HandedWork cannot be copied, so the callable holds it through a shared pointer. Copies of the
// callable share one context, and release runs once, when the last copy goes, on whichever thread
// drops it.
Work workOf(TvlWork work) {
    return [handed = std::make_shared<HandedWork>(work)] { handed->run(); };
}

// The program's delegate, reached through its C callbacks.
class HostDelegate final : public ApplicationDelegate {
public:
    explicit HostDelegate(const TvlSessionHost& host) : host{host} {}
    void applicationDidFinishLaunching(const LaunchContext& launch) override {
        // The text pointer is good only for the duration of the call; a host that needs the token
        // later must copy it.
        host.didFinishLaunching(host.context, launch.isTrigger ? 1 : 0, launch.token.text().c_str());
    }
    bool applicationShouldHandleReopen(const ActivationToken& token) override {
        return host.shouldHandleReopen(host.context, token.text().c_str()) != 0;
    }
    void applicationDidBecomeActive() override { host.didBecomeActive(host.context); }
    // Never asked on Linux: the program has no windows of its own, so the
    // module offers no call for it.
    bool applicationShouldTerminateAfterLastWindowClosed() override { return false; }
    // Every command here came over the bus, as the program's side takes it.
    void menuOpenLast(const ActivationToken& token, CommandOrigin) override {
        host.menuOpenLast(host.context, token.text().c_str());
    }
    void menuOpenNew(const ActivationToken& token, CommandOrigin) override {
        host.menuOpenNew(host.context, token.text().c_str());
    }

private:
    // A copy of the callback table, so the caller's struct may go once the session is open. What
    // context points to must still outlive the session.
    const TvlSessionHost host;
};

// The program's record of the folders shown, reached the same way.
class HostShowRecorder final : public ShowRecorder {
public:
    explicit HostShowRecorder(const TvlSessionHost& host) : host{host} {}
    std::uint64_t noteShown(std::string uri) override { return host.noteShown(host.context, uri.c_str()); }
    // Flattens the windows into C records that borrow their text. Two windows with two and no
    // locations give two records, with locationCount 2 and 0. The records and strings live only
    // until this returns, so the host must copy what it keeps.
    void noteWindowsAfterShow(std::uint64_t show, std::vector<FileManagerWindow> windows) override {
        std::vector<std::vector<const char*>> locations;
        std::vector<TvlWindow> plain;
        locations.reserve(windows.size());
        plain.reserve(windows.size());
        for (const auto& window : windows) {
            auto& texts = locations.emplace_back();
            for (const auto& location : window.locations) texts.push_back(location.c_str());
            // Taken once texts is full: a later push_back could move its buffer and leave the
            // record pointing at freed memory.
            plain.push_back({.id = window.id.c_str(), .locations = texts.data(), .locationCount = texts.size()});
        }
        host.noteWindowsAfterShow(host.context, show, plain.data(), plain.size());
    }

private:
    const TvlSessionHost host;
};

// Copies the whole tree, submenus by recursion, so the C menu may be freed afterwards. Actions and
// targets cross as plain numbers, so both sides must number them alike.
Menu menuOf(const TvlMenu& menu) {
    Menu converted{.title = textOf(menu.title), .items = {}};
    for (std::size_t index = 0; index < menu.itemCount; ++index) {
        const TvlMenuItem& item = menu.items[index];
        MenuItem taken;
        taken.separator = item.separator != 0;
        taken.title = textOf(item.title);
        taken.action = static_cast<MenuAction>(item.action);
        taken.keyEquivalent = textOf(item.keyEquivalent);
        taken.target = static_cast<MenuTarget>(item.target);
        if (item.submenu != nullptr) taken.submenu = menuOf(*item.submenu);
        converted.items.push_back(std::move(taken));
    }
    return converted;
}

class GlibSession {
public:
    GlibSession(const std::vector<std::string>& arguments, const TvlSessionHost& host)
        : delegate{host}, shown{host}, workspace{shown, startupFeedback}, app{arguments, workspace},
          alerts{startupFeedback} {
        app.setDelegate(delegate);
    }

    // The order matters: members are built from top to bottom and destroyed in reverse. The
    // workspace refers to shown and startupFeedback, and app to the workspace and the delegate, so
    // each must stand below what it uses.
    GlibDispatch queues;
    GlibMainLoopWaits waits;
    CompositorStartupFeedback startupFeedback;
    HostDelegate delegate;
    HostShowRecorder shown;
    DbusWorkspace workspace;
    GlibApplication app;
    NotificationAlerts alerts;
};

GlibSession& sessionOf(void* session) { return *static_cast<GlibSession*>(session); }

// Ownership passes to the program as an untyped pointer. It must come back through the matching
// call, releaseAlert or endWait, which casts it to its type and deletes it.
template <typename Handle>
void* handleOf(std::unique_ptr<Handle> handle) {
    return handle.release();
}

// The lambdas capture nothing, as only then do they convert to C function pointers; the session
// travels as the first argument instead.
void fillCalls(TvlSessionCalls& calls, GlibSession* session) {
    calls.session = session;
    // Ends the session and everything it owns; no call that takes the session may follow.
    calls.close = [](void* s) { delete &sessionOf(s); };
    calls.run = [](void* s) { return sessionOf(s).app.run(); };
    calls.setMainMenu = [](void* s, const TvlMenu* menu) { sessionOf(s).app.setMainMenu(menuOf(*menu)); };
    calls.terminate = [](void* s) { sessionOf(s).app.terminate(); };
    calls.bringForward = [](void* s) { sessionOf(s).app.bringForward(); };
    calls.async = [](void* s, TvlWork work) { sessionOf(s).queues.async(workOf(work)); };
    calls.asyncAfter = [](void* s, double seconds, TvlWork work) {
        sessionOf(s).queues.asyncAfter(seconds, workOf(work));
    };
    calls.asyncGlobal = [](void* s, int qualityOfService, TvlWork work) {
        sessionOf(s).queues.asyncGlobal(static_cast<QualityOfService>(qualityOfService), workOf(work));
    };
    calls.startTimer = [](void* s, double interval, TvlWork tick) -> void* {
        // The handle is a shared pointer on the heap, not the timer itself, so stopTimer deletes
        // that pointer and gives up its reference.
        return new std::shared_ptr<RepeatingTimer>{sessionOf(s).queues.scheduledTimer(interval, workOf(tick))};
    };
    calls.stopTimer = [](void*, void* timer) { delete static_cast<std::shared_ptr<RepeatingTimer>*>(timer); };
    calls.openFolderLocation = [](void* s, const char* path, const char* token) {
        sessionOf(s).workspace.openFolderLocation(textOf(path), ActivationToken{textOf(token)});
    };
    calls.openNewWindow = [](void* s, const char* path, const char* token) {
        sessionOf(s).workspace.openNewWindow(textOf(path), ActivationToken{textOf(token)});
    };
    calls.discardToken = [](void* s, const char* token) {
        sessionOf(s).workspace.discardToken(ActivationToken{textOf(token)});
    };
    calls.makeAlert = [](void* s) { return handleOf(sessionOf(s).alerts.makeAlert()); };
    calls.setAlertMessageText = [](void* alert, const char* text, std::size_t length) {
        static_cast<Alert*>(alert)->setMessageText(textOf(text, length));
    };
    calls.setAlertInformativeText = [](void* alert, const char* text, std::size_t length) {
        static_cast<Alert*>(alert)->setInformativeText(textOf(text, length));
    };
    calls.addAlertButton = [](void* alert, const char* title, std::size_t length) {
        static_cast<Alert*>(alert)->addButtonWithTitle(textOf(title, length));
    };
    calls.showAlert = [](void* alert) { static_cast<Alert*>(alert)->show(); };
    calls.releaseAlert = [](void* alert) { delete static_cast<Alert*>(alert); };
    calls.isModalAlertUp = [](void* s) { return sessionOf(s).alerts.isModalAlertUp() ? 1 : 0; };
    calls.whenReadable = [](void* s, int socket, TvlWork readable) {
        return handleOf(sessionOf(s).waits.whenReadable(socket, workOf(readable)));
    };
    // Whole milliseconds here, where asyncAfter takes fractional seconds: 1500 against 1.5.
    calls.after = [](void* s, std::int64_t milliseconds, TvlWork due) {
        return handleOf(sessionOf(s).waits.after(std::chrono::milliseconds{milliseconds}, workOf(due)));
    };
    calls.endWait = [](void*, void* wait) { delete static_cast<MainLoopWait*>(wait); };
}

}  // namespace

}  // namespace tvl

// Returns 1 with the table filled, or 0 with it untouched. The caller then owns the session and
// ends it through calls->close.
extern "C" [[gnu::visibility("default")]] int tovelinOpenGlibSession(const char* const* arguments,
                                                                     std::size_t argumentCount,
                                                                     const TvlSessionHost* host,
                                                                     TvlSessionCalls* calls) {
    // A null argument array is accepted only with a count of zero.
    if (host == nullptr || calls == nullptr || (arguments == nullptr && argumentCount > 0)) return 0;
    // First of all: no GLib text may reach standard output or standard error.
    tvl::silenceGlib();
    std::vector<std::string> taken;
    // Copied, so the caller's array need not last; a null entry becomes an empty string and keeps
    // its position.
    for (std::size_t index = 0; index < argumentCount; ++index) taken.push_back(tvl::textOf(arguments[index]));
    // Building the session already takes the start's activation token out of the environment, so
    // this must come before other threads use the environment.
    tvl::fillCalls(*calls, new tvl::GlibSession{taken, *host});
    return 1;
}
