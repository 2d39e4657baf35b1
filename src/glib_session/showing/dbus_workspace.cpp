#include "glib_session/showing/dbus_workspace.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "linux/dbus/dbus_protocol.hpp"
#include "linux/file_manager/file_manager_interface.hpp"
#include "glib_session/showing/open_windows_variant.hpp"
#include "glib_session/startup/activation_platform_data.hpp"
#include "glib_session/dbus_reply.hpp"
#include "glib_session/glib_ref.hpp"

namespace tvl {

namespace {

constexpr const char* kApplicationInterface = "org.freedesktop.Application";
constexpr const char* kNewWindowAction = "new-window";

// A few seconds for each call. A file manager this late may still show the
// folder, so nothing else is tried after it: that would be a second window.
constexpr int kCallTimeoutMs = 5000;
// Shows for different folders at once; any more are dropped.
constexpr std::size_t kMostInFlight = 8;
// The names on the bus looked through for the file manager's application,
// and how long that may take in all.
constexpr gsize kMostNames = 512;
constexpr gint64 kLookupBudgetUs = gint64{kCallTimeoutMs} * 1000;

// What an answer says of the file manager.
enum class Answer {
    taken,
    // Nobody there, or not this method: the next way may be tried.
    absent,
    // An error of its own: it is there, and said no.
    refused,
    // No answer in time, or a lost connection.
    unanswered,
};

bool isAbsence(const char* errorName) {
    static constexpr std::array kAbsent{DbusError::serviceUnknown, DbusError::nameHasNoOwner, DbusError::unknownMethod,
                                        DbusError::unknownObject, DbusError::unknownInterface};
    const std::string_view name{errorName != nullptr ? errorName : ""};
    // A service file whose program cannot be started is no file manager either.
    return std::ranges::any_of(kAbsent, [name](DbusError error) { return dbusErrorName(error) == name; }) ||
           name.starts_with(kDbusSpawnErrorPrefix);
}

std::string_view senderOf(GDBusMessage* reply) {
    const gchar* sender = g_dbus_message_get_sender(reply);
    return sender != nullptr ? sender : "";
}

// `from` is the peer asked, when it is known.
Answer answerOf(GDBusMessage* reply, const std::string& from) {
    if (reply == nullptr) return Answer::unanswered;
    const bool isError = g_dbus_message_get_message_type(reply) == G_DBUS_MESSAGE_TYPE_ERROR;
    if (!from.empty() && !countsAsReply(senderOf(reply), from, isError)) return Answer::unanswered;
    switch (g_dbus_message_get_message_type(reply)) {
        case G_DBUS_MESSAGE_TYPE_METHOD_RETURN:
            return Answer::taken;
        case G_DBUS_MESSAGE_TYPE_ERROR:
            return isAbsence(g_dbus_message_get_error_name(reply)) ? Answer::absent : Answer::refused;
        default:
            return Answer::unanswered;
    }
}

// Where a GApplication puts its objects: its id with "." as "/" and "-" as "_".
std::string applicationPath(const std::string& name) {
    std::string path = "/" + name;
    std::ranges::replace(path, '.', '/');
    std::ranges::replace(path, '-', '_');
    return path;
}

bool mayBeApplication(const gchar* name) {
    return name[0] != ':' && g_strcmp0(name, kFileManagerName) != 0 && g_strcmp0(name, kDbusBusName) != 0 &&
           g_application_id_is_valid(name) && g_variant_is_object_path(applicationPath(name).c_str());
}

GlibRef<GDBusMessage> methodCall(const std::string& name, const std::string& path, const char* interface,
                                 const char* method, GVariant* body) {
    auto message = GlibRef<GDBusMessage>::adopt(
        g_dbus_message_new_method_call(name.c_str(), path.c_str(), interface, method));
    g_dbus_message_set_body(message.get(), body);
    return message;
}

GlibRef<GDBusMessage> busCall(const char* method, GVariant* body) {
    return methodCall(kDbusBusName, kDbusBusPath, kDbusBusInterface, method, body);
}

}  // namespace

// One folder on its way to the file manager. Each asynchronous step owns it
// and hands it to the next; the last one frees it, and so frees its place
// among the shows in flight. Its own reference to the cancellable tells
// whether the workspace is still there.
class DbusWorkspace::Request {
public:
    Request(DbusWorkspace& workspace, Kind kind, std::string key, std::string uri, ActivationToken token,
            std::uint64_t show)
        : workspace{workspace}, kind{kind}, key{std::move(key)}, uri{std::move(uri)}, token{std::move(token)},
          show{show}, whileWorkspaceLives{GlibRef<GCancellable>::share(workspace.whileAlive.get())} {}
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    ~Request() { leaveFlight(); }

    // Another request for the same folder: its show is this one's from now on.
    void merge(std::uint64_t laterShow) { show = laterShow; }

    static void start(std::unique_ptr<Request> request) {
        GCancellable* cancellable = request->whileWorkspaceLives.get();
        g_bus_get(G_BUS_TYPE_SESSION, cancellable, onBus, request.release());
    }

private:
    using Step = void (*)(std::unique_ptr<Request>, GDBusMessage* reply);

    bool workspaceLives() const { return !g_cancellable_is_cancelled(whileWorkspaceLives.get()); }

    // Once the show is answered, a later one for the same folder is a show
    // of its own again, even while this one still reads the windows.
    void leaveFlight() {
        if (!inFlight) return;
        inFlight = false;
        if (workspaceLives()) workspace.finished(key);
    }

    static void taken(std::unique_ptr<Request> request) {
        request->leaveFlight();
        askOwner(std::move(request), askWindows);
    }

    static std::unique_ptr<Request> adopt(gpointer data) {
        return std::unique_ptr<Request>{static_cast<Request*>(data)};
    }

    // Every call goes out through here: one time-out, and cancelled with the workspace.
    static void send(std::unique_ptr<Request> request, GDBusMessage* message, Step next) {
        request->next = next;
        GDBusConnection* bus = request->bus.get();
        GCancellable* cancellable = request->whileWorkspaceLives.get();
        g_dbus_connection_send_message_with_reply(bus, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, kCallTimeoutMs,
                                                  nullptr, cancellable, onReply, request.release());
    }

    static void onReply(GObject* bus, GAsyncResult* result, gpointer data) noexcept {
        auto request = adopt(data);
        const auto reply = GlibRef<GDBusMessage>::adopt(
            g_dbus_connection_send_message_with_reply_finish(G_DBUS_CONNECTION(bus), result, nullptr));
        if (!request->workspaceLives()) return;
        const Step next = request->next;
        next(std::move(request), reply.get());
    }

    static void onBus(GObject*, GAsyncResult* result, gpointer data) noexcept {
        auto request = adopt(data);
        request->bus = GlibRef<GDBusConnection>::adopt(g_bus_get_finish(result, nullptr));
        if (!request->workspaceLives()) return;
        // No session bus: no file manager to ask.
        if (!request->bus) return openWithDefaultHandler(std::move(request));
        askOwner(std::move(request), findApplication);
    }

    // Asked of the bus, without starting anything.
    static void askOwner(std::unique_ptr<Request> request, Step next) {
        const auto message = busCall("GetNameOwner", g_variant_new("(s)", kFileManagerName));
        send(std::move(request), message.get(), next);
    }

    static std::string ownerIn(GDBusMessage* reply) {
        GVariant* body = reply != nullptr && senderOf(reply) == kDbusBusName
                             ? methodReturnBody(reply, "(s)")
                             : nullptr;
        if (body == nullptr) return {};
        const gchar* name = nullptr;
        g_variant_get(body, "(&s)", &name);
        return name;
    }

    static void findApplication(std::unique_ptr<Request> request, GDBusMessage* reply) {
        request->owner = ownerIn(reply);
        // Not running: D-Bus activation starts it for ShowFolders, and a new
        // window of a program just started takes the focus anyway.
        if (request->owner.empty()) return showFolders(std::move(request));
        if (const auto* known = request->workspace.knownApplication(request->owner)) {
            request->application = *known;
            return useApplication(std::move(request));
        }
        const auto message = busCall("ListNames", nullptr);
        send(std::move(request), message.get(), collectNames);
    }

    static void collectNames(std::unique_ptr<Request> request, GDBusMessage* reply) {
        GVariant* body = reply != nullptr && senderOf(reply) == kDbusBusName
                             ? methodReturnBody(reply, "(as)")
                             : nullptr;
        if (body != nullptr) {
            const auto names = GlibRef<GVariant>::adopt(g_variant_get_child_value(body, 0));
            const gsize count = std::min(g_variant_n_children(names.get()), kMostNames);
            for (gsize index = 0; index < count; ++index) {
                const auto name = GlibRef<GVariant>::adopt(g_variant_get_child_value(names.get(), index));
                const gchar* text = g_variant_get_string(name.get(), nullptr);
                if (mayBeApplication(text)) request->candidates.emplace_back(text);
            }
        }
        request->lookupEnds = g_get_monotonic_time() + kLookupBudgetUs;
        askNextCandidate(std::move(request));
    }

    // One at a time, so a crowded bus costs time, not a burst of calls.
    static void askNextCandidate(std::unique_ptr<Request> request) {
        if (request->candidates.empty()) {
            request->workspace.rememberApplication(request->owner, request->application);
            return useApplication(std::move(request));
        }
        // Out of time: this show goes on with what it found; the next one looks again.
        if (g_get_monotonic_time() > request->lookupEnds) return useApplication(std::move(request));
        const auto message = busCall("GetNameOwner", g_variant_new("(s)", request->candidates.back().c_str()));
        send(std::move(request), message.get(), noteCandidate);
    }

    static void noteCandidate(std::unique_ptr<Request> request, GDBusMessage* reply) {
        auto candidate = std::move(request->candidates.back());
        request->candidates.pop_back();
        // The application id is the shortest of its names; others extend it.
        if (ownerIn(reply) == request->owner &&
            (request->application.empty() || candidate.size() < request->application.size())) {
            request->application = std::move(candidate);
        }
        askNextCandidate(std::move(request));
    }

    static void useApplication(std::unique_ptr<Request> request) {
        if (request->application.empty()) return showFolders(std::move(request));
        if (request->kind == Kind::newWindow) return activateNewWindow(std::move(request));
        openThroughApplication(std::move(request));
    }

    GlibRef<GDBusMessage> applicationCall(const char* method, GVariant* body) const {
        auto message = methodCall(application, applicationPath(application), kApplicationInterface, method, body);
        // Only the program that owns it now, never another one started in its place.
        g_dbus_message_set_flags(message.get(), G_DBUS_MESSAGE_FLAGS_NO_AUTO_START);
        return message;
    }

    static void activateNewWindow(std::unique_ptr<Request> request) {
        const auto message = request->applicationCall(
            "ActivateAction", g_variant_new("(s@av@a{sv})", kNewWindowAction,
                                            g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0),
                                            platformDataWith(request->token)));
        send(std::move(request), message.get(), checkNewWindow);
    }

    // No such action: the folder itself, shown the usual way.
    static void checkNewWindow(std::unique_ptr<Request> request, GDBusMessage* reply) {
        takenElse(std::move(request), reply, openThroughApplication);
    }

    static void openThroughApplication(std::unique_ptr<Request> request) {
        const std::array<const gchar*, 2> uris{request->uri.c_str(), nullptr};
        const auto message = request->applicationCall(
            "Open", g_variant_new("(^as@a{sv})", uris.data(), platformDataWith(request->token)));
        send(std::move(request), message.get(), checkOpened);
    }

    static void checkOpened(std::unique_ptr<Request> request, GDBusMessage* reply) {
        takenElse(std::move(request), reply, showFolders);
    }

    // A call the application interface did not take, absent or refused, goes
    // on to the next way of showing; one left unanswered ends here.
    static void takenElse(std::unique_ptr<Request> request, GDBusMessage* reply,
                          void (*next)(std::unique_ptr<Request>)) {
        switch (answerOf(reply, request->owner)) {
            case Answer::taken:
                return taken(std::move(request));
            case Answer::absent:
            case Answer::refused:
                return next(std::move(request));
            case Answer::unanswered:
                return;
        }
    }

    static void showFolders(std::unique_ptr<Request> request) {
        const std::array<const gchar*, 2> uris{request->uri.c_str(), nullptr};
        // No NO_AUTO_START flag: D-Bus activation starts the file manager, as
        // opening a folder would start it on any desktop.
        const auto message = methodCall(kFileManagerName, kFileManagerPath, kFileManagerInterface, "ShowFolders",
                                        g_variant_new("(^ass)", uris.data(), request->token.text().c_str()));
        send(std::move(request), message.get(), checkShown);
    }

    static void checkShown(std::unique_ptr<Request> request, GDBusMessage* reply) {
        switch (answerOf(reply, request->owner)) {
            case Answer::taken:
                return taken(std::move(request));
            case Answer::absent:
                return openWithDefaultHandler(std::move(request));
            case Answer::refused:
                // It said no: nothing will come of the token.
                return request->workspace.discardToken(request->token);
            case Answer::unanswered:
                // It may still show the folder, and use the token then.
                return;
        }
    }

    // As soon as the file manager has taken the folder, before the user can
    // act: what the user does from then on is measured against its windows,
    // taken only from the peer that owns the file manager's name, whichever
    // way it was asked.
    static void askWindows(std::unique_ptr<Request> request, GDBusMessage* reply) {
        request->owner = ownerIn(reply);
        if (request->owner.empty()) return;
        const auto message = methodCall(request->owner, kFileManagerPath, kDbusPropertiesInterface, "Get",
                                        g_variant_new("(ss)", kFileManagerInterface, kOpenWindowsProperty));
        g_dbus_message_set_flags(message.get(), G_DBUS_MESSAGE_FLAGS_NO_AUTO_START);
        send(std::move(request), message.get(), noteWindows);
    }

    static void noteWindows(std::unique_ptr<Request> request, GDBusMessage* reply) {
        // A list is no error: only its owner's reply counts.
        if (reply == nullptr || !countsAsReply(senderOf(reply), request->owner, false)) return;
        if (auto windows = openWindowsFromGetReply(methodReturnBody(reply, "(v)"))) {
            request->workspace.shown.noteWindowsAfterShow(request->show, std::move(*windows));
        }
    }

    // The asynchronous launch: the synchronous one reports success for a
    // handler that dies at once, and would hold up the main loop besides.
    // The handler is started with the token in its environment, as a
    // launcher would start it.
    static void openWithDefaultHandler(std::unique_ptr<Request> request) {
        const auto context = GlibRef<GAppLaunchContext>::adopt(g_app_launch_context_new());
        if (!request->token.empty()) {
            g_app_launch_context_setenv(context.get(), "XDG_ACTIVATION_TOKEN", request->token.text().c_str());
            g_app_launch_context_setenv(context.get(), "DESKTOP_STARTUP_ID", request->token.text().c_str());
        }
        const std::string uri = request->uri;
        GCancellable* cancellable = request->whileWorkspaceLives.get();
        g_app_info_launch_default_for_uri_async(uri.c_str(), context.get(), cancellable, onLaunched,
                                                request.release());
    }

    static void onLaunched(GObject*, GAsyncResult* result, gpointer data) noexcept {
        const auto request = adopt(data);
        // Unreported, like every opening: a folder that cannot be shown goes unnoticed.
        g_app_info_launch_default_for_uri_finish(result, nullptr);
    }

    DbusWorkspace& workspace;
    const Kind kind;
    const std::string key;
    const std::string uri;
    const ActivationToken token;
    std::uint64_t show;
    const GlibRef<GCancellable> whileWorkspaceLives;
    GlibRef<GDBusConnection> bus;
    Step next = nullptr;
    // The unique name that owns the file manager's name, once known.
    std::string owner;
    // The well-known application name that owner has, once found; empty when none.
    std::string application;
    std::vector<std::string> candidates;
    gint64 lookupEnds = 0;
    bool inFlight = true;
};

DbusWorkspace::DbusWorkspace(ShowRecorder& shownFolders, StartupFeedback& startupFeedback)
    : shown{shownFolders}, feedback{startupFeedback}, whileAlive{GlibRef<GCancellable>::adopt(g_cancellable_new())} {}

DbusWorkspace::~DbusWorkspace() { g_cancellable_cancel(whileAlive.get()); }

void DbusWorkspace::openFolderLocation(const std::string& folderPath, const ActivationToken& token) {
    open(folderPath, token, Kind::folder);
}

void DbusWorkspace::openNewWindow(const std::string& folderPath, const ActivationToken& token) {
    open(folderPath, token, Kind::newWindow);
}

void DbusWorkspace::open(const std::string& folderPath, const ActivationToken& token, Kind kind) {
    // GLib's escaping, so spaces, "#", "%", line feeds and non-ASCII names
    // survive; it refuses a relative path, which cannot be a folder location.
    const GlibString uri{g_filename_to_uri(folderPath.c_str(), nullptr, nullptr)};
    if (!uri) return discardToken(token);
    std::string key = (kind == Kind::newWindow ? "new-window " : "show ") + std::string{uri.get()};
    const auto pending = inFlight.find(key);
    // Dropped, not queued: a file manager that does not answer gets no more to hold.
    if (pending == inFlight.end() && inFlight.size() >= kMostInFlight) return discardToken(token);
    // Before the call: the file manager may answer the next query before it answers this one.
    const auto show = shown.noteShown(uri.get());
    if (pending != inFlight.end()) {
        // Merged: the file manager shows the folder once. The later token
        // goes unused, as a dropped trigger's does.
        pending->second->merge(show);
        return discardToken(token);
    }
    auto request = std::make_unique<Request>(*this, kind, key, uri.get(), token, show);
    inFlight.emplace(std::move(key), request.get());
    Request::start(std::move(request));
}

void DbusWorkspace::discardToken(const ActivationToken& token) {
    if (!token.empty()) feedback.complete(token);
}

void DbusWorkspace::finished(const std::string& key) { inFlight.erase(key); }

const std::string* DbusWorkspace::knownApplication(const std::string& owner) const {
    return !applicationOwner.empty() && owner == applicationOwner ? &applicationName : nullptr;
}

void DbusWorkspace::rememberApplication(const std::string& owner, std::string name) {
    applicationOwner = owner;
    applicationName = std::move(name);
}

}  // namespace tvl
