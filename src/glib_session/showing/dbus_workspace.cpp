#include "glib_session/showing/dbus_workspace.hpp"

#include <gio/gio.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "linux/dbus/dbus_protocol.hpp"
#include "linux/file_manager/extension_windows_interface.hpp"
#include "linux/file_manager/file_manager_interface.hpp"
#include "glib_session/showing/known_file_managers.hpp"
#include "glib_session/showing/open_windows_variant.hpp"
#include "glib_session/startup/activation_platform_data.hpp"
#include "glib_session/dbus_reply.hpp"
#include "glib_session/glib_ref.hpp"

namespace tvl {

namespace {

constexpr const char* kApplicationInterface = "org.freedesktop.Application";
constexpr const char* kIntrospectableInterface = "org.freedesktop.DBus.Introspectable";
constexpr const char* kNewWindowAction = "new-window";
constexpr const char* kFolderType = "inode/directory";

// Shows for different folders at once; any more are dropped.
constexpr std::size_t kMostInFlight = 8;
// The names on the bus looked through for the file manager's application:
// a bus with more cannot be searched to the end.
constexpr gsize kMostNames = 4096;
// An application's description is a few kilobytes; a longer one is not read.
constexpr gsize kMostIntrospectionBytes = 64 * 1024;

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

bool isError(GDBusMessage* reply) { return g_dbus_message_get_message_type(reply) == G_DBUS_MESSAGE_TYPE_ERROR; }

bool fromBus(GDBusMessage* reply) { return reply != nullptr && senderOf(reply) == kDbusBusName; }

// `owner` is the peer asked; empty for a call that D-Bus activation delivers
// to a file manager not yet running, whose unique name nobody can know
// before: then only its errors are checked, which the bus alone sends.
Answer answerOf(GDBusMessage* reply, const std::string& owner) {
    if (reply == nullptr) return Answer::unanswered;
    if (owner.empty() ? isError(reply) && !fromBus(reply) : !countsAsReply(senderOf(reply), owner, isError(reply))) {
        return Answer::unanswered;
    }
    switch (g_dbus_message_get_message_type(reply)) {
        case G_DBUS_MESSAGE_TYPE_METHOD_RETURN:
            return Answer::taken;
        case G_DBUS_MESSAGE_TYPE_ERROR:
            return isAbsence(g_dbus_message_get_error_name(reply)) ? Answer::absent : Answer::refused;
        default:
            return Answer::unanswered;
    }
}

// The name of an error the bus itself sent; empty for any other reply.
std::string_view busErrorName(GDBusMessage* reply) {
    const char* name = fromBus(reply) && isError(reply) ? g_dbus_message_get_error_name(reply) : nullptr;
    return name != nullptr ? name : "";
}

// The bus's word that the file manager it was starting for this call will
// never get it: it left without answering, or took no name within the bus's
// start limit (a loaded machine), when the bus drops the call.
bool failedToStart(GDBusMessage* reply) {
    const auto name = busErrorName(reply);
    return name == dbusErrorName(DbusError::noReply) || name == dbusErrorName(DbusError::timedOut);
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
    auto message =
        GlibRef<GDBusMessage>::adopt(g_dbus_message_new_method_call(name.c_str(), path.c_str(), interface, method));
    g_dbus_message_set_body(message.get(), body);
    return message;
}

// To the unique name that owns the file manager's name: only the program
// that owns it now, never another one started in its place.
GlibRef<GDBusMessage> ownerCall(const std::string& owner, const std::string& path, const char* interface,
                                const char* method, GVariant* body) {
    auto message = methodCall(owner, path, interface, method, body);
    g_dbus_message_set_flags(message.get(), G_DBUS_MESSAGE_FLAGS_NO_AUTO_START);
    return message;
}

GlibRef<GDBusMessage> busCall(const char* method, GVariant* body) {
    return methodCall(kDbusBusName, kDbusBusPath, kDbusBusInterface, method, body);
}

// A launcher's context: the token in the environment of what it starts, as a launcher would start it.
GlibRef<GAppLaunchContext> launchContextWith(const ActivationToken& token) {
    auto context = GlibRef<GAppLaunchContext>::adopt(g_app_launch_context_new());
    if (!token.empty()) {
        g_app_launch_context_setenv(context.get(), "XDG_ACTIVATION_TOKEN", token.text().c_str());
        g_app_launch_context_setenv(context.get(), "DESKTOP_STARTUP_ID", token.text().c_str());
    }
    return context;
}

bool describesApplicationInterface(GDBusMessage* reply) {
    GVariant* body = methodReturnBody(reply, "(s)");
    if (body == nullptr) return false;
    gsize length = 0;
    const auto text = GlibRef<GVariant>::adopt(g_variant_get_child_value(body, 0));
    const gchar* xml = g_variant_get_string(text.get(), &length);
    if (length > kMostIntrospectionBytes) return false;
    const auto node = GlibRef<GDBusNodeInfo>::adopt(g_dbus_node_info_new_for_xml(xml, nullptr));
    return node && g_dbus_node_info_lookup_interface(node.get(), kApplicationInterface) != nullptr;
}

}  // namespace

// One folder on its way to the file manager. Each asynchronous step owns it
// and hands it to the next; the last one frees it, and so frees its place
// among the shows in flight. Its own reference to the cancellable tells
// whether the workspace is still there.
class DbusWorkspace::Request {
public:
    Request(DbusWorkspace& workspace, Kind kind, std::string key, std::string uri, std::string path,
            ActivationToken token, std::uint64_t show)
        : workspace{workspace}, kind{kind}, key{std::move(key)}, uri{std::move(uri)}, path{std::move(path)},
          token{std::move(token)}, show{show}, whileWorkspaceLives{
                                                   GlibRef<GCancellable>::share(workspace.whileAlive.get())} {}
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
    static void send(std::unique_ptr<Request> request, GDBusMessage* message, Step next, bool activates = false) {
        request->next = next;
        GDBusConnection* bus = request->bus.get();
        GCancellable* cancellable = request->whileWorkspaceLives.get();
        const auto& timing = request->workspace.timing;
        const auto timeout = static_cast<gint>((activates ? timing.activationTimeout : timing.callTimeout).count());
        g_dbus_connection_send_message_with_reply(bus, message, G_DBUS_SEND_MESSAGE_FLAGS_NONE, timeout, nullptr,
                                                  cancellable, onReply, request.release());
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
        GVariant* body = fromBus(reply) ? methodReturnBody(reply, "(s)") : nullptr;
        if (body == nullptr) return {};
        const gchar* name = nullptr;
        g_variant_get(body, "(&s)", &name);
        return name;
    }

    static void findApplication(std::unique_ptr<Request> request, GDBusMessage* reply) {
        request->owner = ownerIn(reply);
        if (request->owner.empty()) return startFileManager(std::move(request));
        if (const auto* known = request->workspace.knownApplication(request->owner)) {
            request->found = *known;
            return useApplication(std::move(request));
        }
        request->found.owner = request->owner;
        const auto message = busCall("ListNames", nullptr);
        send(std::move(request), message.get(), collectNames);
    }

    // Not running. The user's default folder handler, when it is a file
    // manager we know, is the user's choice; the bus would start whichever
    // file manager it finds first. Else D-Bus activation starts one, and a
    // new window of a program just started takes the focus anyway.
    static void startFileManager(std::unique_ptr<Request> request) {
        const auto handler = GlibRef<GAppInfo>::adopt(g_app_info_get_default_for_type(kFolderType, FALSE));
        const auto* chosen = handler ? fileManagerWithDesktopId(g_app_info_get_id(handler.get()) != nullptr
                                                                    ? g_app_info_get_id(handler.get())
                                                                    : "")
                                     : nullptr;
        if (chosen == nullptr) return showFolders(std::move(request));
        if (request->kind == Kind::newWindow && chosen->newWindow == NewWindowWay::commandLine) {
            return runNewWindowCommand(std::move(request), *chosen);
        }
        launch(std::move(request), handler.get());
    }

    static void collectNames(std::unique_ptr<Request> request, GDBusMessage* reply) {
        GVariant* body = fromBus(reply) ? methodReturnBody(reply, "(as)") : nullptr;
        request->searchFinishes = body != nullptr;
        if (body != nullptr) {
            const auto names = GlibRef<GVariant>::adopt(g_variant_get_child_value(body, 0));
            const gsize total = g_variant_n_children(names.get());
            if (total > kMostNames) request->searchFinishes = false;
            std::vector<std::string> known;
            for (gsize index = 0; index < std::min(total, kMostNames); ++index) {
                const auto name = GlibRef<GVariant>::adopt(g_variant_get_child_value(names.get(), index));
                const gchar* text = g_variant_get_string(name.get(), nullptr);
                if (!mayBeApplication(text)) continue;
                (fileManagerWithApplicationName(text) != nullptr ? known : request->candidates).emplace_back(text);
            }
            // Asked first (from the back): a known file manager's name ends the search.
            std::ranges::move(known, std::back_inserter(request->candidates));
        }
        request->lookupEnds =
            g_get_monotonic_time() +
            std::chrono::duration_cast<std::chrono::microseconds>(request->workspace.timing.callTimeout).count();
        askNextCandidate(std::move(request));
    }

    // One at a time, so a crowded bus costs time, not a burst of calls.
    static void askNextCandidate(std::unique_ptr<Request> request) {
        if (request->candidates.empty()) return searched(std::move(request));
        // Out of time: this show goes on with what it found.
        if (g_get_monotonic_time() > request->lookupEnds) {
            request->searchFinishes = false;
            return searched(std::move(request));
        }
        const auto message = busCall("GetNameOwner", g_variant_new("(s)", request->candidates.back().c_str()));
        send(std::move(request), message.get(), noteCandidate);
    }

    static void noteCandidate(std::unique_ptr<Request> request, GDBusMessage* reply) {
        auto candidate = std::move(request->candidates.back());
        request->candidates.pop_back();
        // The bus answers a name that went with an error; anyone else's answer tells nothing.
        if (!fromBus(reply)) request->searchFinishes = false;
        // The application id is the shortest of its names; others extend it.
        if (ownerIn(reply) == request->owner &&
            (request->found.name.empty() || candidate.size() < request->found.name.size())) {
            request->found.name = std::move(candidate);
            if (fileManagerWithApplicationName(request->found.name) != nullptr) request->candidates.clear();
        }
        askNextCandidate(std::move(request));
    }

    // A file manager we do not know is asked once where its application
    // object is, so that no call goes where it can only fail.
    static void searched(std::unique_ptr<Request> request) {
        if (!request->found.name.empty() && fileManagerWithApplicationName(request->found.name) == nullptr) {
            const auto message = ownerCall(request->owner, applicationPath(request->found.name),
                                           kIntrospectableInterface, "Introspect", nullptr);
            return send(std::move(request), message.get(), noteIntrospection);
        }
        request->found.hasObject = !request->found.name.empty();
        remember(std::move(request));
    }

    static void noteIntrospection(std::unique_ptr<Request> request, GDBusMessage* reply) {
        const Answer answer = answerOf(reply, request->owner);
        if (answer == Answer::unanswered) request->searchFinishes = false;
        request->found.hasObject = answer == Answer::taken && describesApplicationInterface(reply);
        remember(std::move(request));
    }

    static void remember(std::unique_ptr<Request> request) {
        if (request->searchFinishes) {
            request->workspace.rememberApplication(request->found);
        } else {
            request->workspace.searchUnfinished(request->owner);
        }
        useApplication(std::move(request));
    }

    const KnownFileManager& fileManager() const {
        const auto* known = fileManagerWithApplicationName(found.name);
        return known != nullptr ? *known : unknownFileManager();
    }

    bool hasApplicationObject() const { return !found.name.empty() && found.hasObject; }

    static void useApplication(std::unique_ptr<Request> request) {
        const KnownFileManager& fileManager = request->fileManager();
        if (request->kind == Kind::newWindow) {
            switch (fileManager.newWindow) {
                case NewWindowWay::applicationAction:
                    if (request->hasApplicationObject()) return activateNewWindow(std::move(request));
                    return showFolders(std::move(request));
                case NewWindowWay::showFolders:
                    return showFolders(std::move(request));
                case NewWindowWay::commandLine:
                    return runNewWindowCommand(std::move(request), fileManager);
            }
        }
        if (fileManager.opensThroughApplication && request->hasApplicationObject()) {
            return openThroughApplication(std::move(request));
        }
        presentFolder(std::move(request));
    }

    GlibRef<GDBusMessage> applicationCall(const char* method, GVariant* body) const {
        return ownerCall(owner, applicationPath(found.name), kApplicationInterface, method, body);
    }

    static void activateNewWindow(std::unique_ptr<Request> request) {
        const auto message = request->applicationCall(
            "ActivateAction",
            g_variant_new("(s@av@a{sv})", kNewWindowAction, g_variant_new_array(G_VARIANT_TYPE_VARIANT, nullptr, 0),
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
        takenElse(std::move(request), reply, presentFolder);
    }

    // A call the file manager did not take, absent or refused, goes on to
    // the next way of showing; one left unanswered ends here.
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

    // Our extension, where it may be loaded, brings forward the window already on the folder.
    static void presentFolder(std::unique_ptr<Request> request) {
        if (!request->fileManager().takesOurExtension) return showFolders(std::move(request));
        const auto message =
            ownerCall(request->owner, kExtensionWindowsPath, kExtensionWindowsInterface, kExtensionPresentFolder,
                      g_variant_new("(ss)", request->uri.c_str(), request->token.text().c_str()));
        send(std::move(request), message.get(), checkPresented);
    }

    // False: no window shows it, and ShowFolders opens one.
    static void checkPresented(std::unique_ptr<Request> request, GDBusMessage* reply) {
        if (answerOf(reply, request->owner) == Answer::taken) {
            GVariant* body = methodReturnBody(reply, "(b)");
            gboolean presented = FALSE;
            if (body != nullptr) g_variant_get(body, "(b)", &presented);
            if (presented) return taken(std::move(request));
            return showFolders(std::move(request));
        }
        takenElse(std::move(request), reply, showFolders);
    }

    static void showFolders(std::unique_ptr<Request> request) {
        const std::array<const gchar*, 2> uris{request->uri.c_str(), nullptr};
        auto* body = g_variant_new("(^ass)", uris.data(), request->token.text().c_str());
        // To the running one's unique name; else to the well-known name, so
        // that D-Bus activation starts a file manager, as opening a folder
        // would start it on any desktop.
        const auto message =
            request->owner.empty()
                ? methodCall(kFileManagerName, kFileManagerPath, kFileManagerInterface, "ShowFolders", body)
                : ownerCall(request->owner, kFileManagerPath, kFileManagerInterface, "ShowFolders", body);
        const bool activates = request->owner.empty();
        send(std::move(request), message.get(), checkShown, activates);
    }

    static void checkShown(std::unique_ptr<Request> request, GDBusMessage* reply) {
        // Started for this show and gone without a word (caja started this
        // way leaves at once), or not started in time: the default handler
        // opens the folder.
        if (request->owner.empty() && failedToStart(reply)) return openWithDefaultHandler(std::move(request));
        switch (answerOf(reply, request->owner)) {
            case Answer::taken:
                if (request->owner.empty()) StartedWatch::begin(*request, senderOf(reply));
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

    // A file manager the bus started for a show, which took it: caja started
    // this way may answer and then leave without opening a window. Watched
    // for a moment; gone within it, the default handler opens the folder,
    // as for one that left without answering. The show itself goes on as
    // taken meanwhile; the watch holds a copy of it, outside the shows in flight.
    class StartedWatch {
    public:
        static void begin(const Request& request, std::string_view replier) {
            const std::string name{replier};
            if (!g_dbus_is_unique_name(name.c_str())) return;
            auto watch = std::shared_ptr<StartedWatch>{new StartedWatch{request}};
            GDBusConnection* bus = request.bus.get();
            // Subscribed before asking, so a departure after the bus's answer is heard.
            watch->subscription = g_dbus_connection_signal_subscribe(
                bus, kDbusBusName, kDbusBusInterface, "NameOwnerChanged", kDbusBusPath, name.c_str(),
                G_DBUS_SIGNAL_FLAGS_NONE, onOwnerChanged, share(watch), release);
            watch->timer = g_timeout_source_new(static_cast<guint>(request.workspace.timing.startedWatch.count()));
            g_source_set_callback(watch->timer, onWatched, share(watch), release);
            g_source_attach(watch->timer, watch->context);
            // Gone already: the bus no longer knows the name.
            const auto message = busCall("GetNameOwner", g_variant_new("(s)", name.c_str()));
            g_dbus_connection_send_message_with_reply(bus, message.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE,
                                                      static_cast<gint>(request.workspace.timing.callTimeout.count()),
                                                      nullptr, request.whileWorkspaceLives.get(), onOwnerAsked,
                                                      share(watch));
            // Ended with the workspace, so nothing of it outlives the program's session.
            watch->cancelHandler = g_cancellable_connect(request.whileWorkspaceLives.get(), G_CALLBACK(onWorkspaceGone),
                                                         share(watch), release);
        }

        ~StartedWatch() {
            if (timer != nullptr) g_source_unref(timer);
            g_main_context_unref(context);
        }
        StartedWatch(const StartedWatch&) = delete;
        StartedWatch& operator=(const StartedWatch&) = delete;

    private:
        explicit StartedWatch(const Request& shown)
            : request{std::make_unique<Request>(shown.workspace, shown.kind, shown.key, shown.uri, shown.path,
                                                shown.token, shown.show)} {
            request->bus = GlibRef<GDBusConnection>::share(shown.bus.get());
            request->inFlight = false;
        }

        static gpointer share(const std::shared_ptr<StartedWatch>& watch) {
            return new std::shared_ptr<StartedWatch>{watch};
        }
        static void release(gpointer data) { delete static_cast<std::shared_ptr<StartedWatch>*>(data); }
        static StartedWatch& of(gpointer data) { return **static_cast<std::shared_ptr<StartedWatch>*>(data); }

        // The first to end the watch decides; the others find it ended.
        // After the workspace's cancellation the handler stays, let go with the cancellable.
        std::unique_ptr<Request> end(bool cancelled = false) {
            if (!request) return nullptr;
            g_dbus_connection_signal_unsubscribe(request->bus.get(), subscription);
            g_source_destroy(timer);
            if (!cancelled && cancelHandler != 0)
                g_cancellable_disconnect(request->whileWorkspaceLives.get(), cancelHandler);
            return std::move(request);
        }

        // Ended later, on the watch's own main context: GDBus's thread may
        // hold the connection's lock while it waits for this cancellation to
        // finish, so nothing here may take that lock.
        static void onWorkspaceGone(GCancellable*, gpointer data) noexcept {
            const auto& watch = *static_cast<std::shared_ptr<StartedWatch>*>(data);
            GSource* later = g_idle_source_new();
            g_source_set_callback(later, onEndAfterCancellation, share(watch), release);
            g_source_attach(later, watch->context);
            g_source_unref(later);
        }

        static gboolean onEndAfterCancellation(gpointer data) noexcept {
            of(data).end(true);
            return G_SOURCE_REMOVE;
        }

        void left() {
            auto shown = end();
            if (shown && shown->workspaceLives()) openWithDefaultHandler(std::move(shown));
        }

        static void onOwnerChanged(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                                   GVariant* parameters, gpointer data) noexcept {
            const gchar* newOwner = nullptr;
            if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sss)"))) return;
            g_variant_get_child(parameters, 2, "&s", &newOwner);
            if (newOwner[0] == '\0') of(data).left();
        }

        static void onOwnerAsked(GObject* bus, GAsyncResult* result, gpointer data) noexcept {
            const auto reply = GlibRef<GDBusMessage>::adopt(
                g_dbus_connection_send_message_with_reply_finish(G_DBUS_CONNECTION(bus), result, nullptr));
            if (busErrorName(reply.get()) == dbusErrorName(DbusError::nameHasNoOwner)) of(data).left();
            release(data);
        }

        static gboolean onWatched(gpointer data) noexcept {
            // Still there: it keeps the folder it took.
            of(data).end();
            return G_SOURCE_REMOVE;
        }

        std::unique_ptr<Request> request;
        GMainContext* const context = g_main_context_ref_thread_default();
        guint subscription = 0;
        GSource* timer = nullptr;
        gulong cancelHandler = 0;
    };

    // As soon as the file manager has taken the folder, before the user can
    // act: what the user does from then on is measured against its windows,
    // taken only from the peer that owns the file manager's name, whichever
    // way it was asked.
    static void askWindows(std::unique_ptr<Request> request, GDBusMessage* reply) {
        request->owner = ownerIn(reply);
        if (request->owner.empty()) return;
        const auto message = ownerCall(request->owner, kFileManagerPath, kDbusPropertiesInterface, "Get",
                                       g_variant_new("(ss)", kFileManagerInterface, kOpenWindowsProperty));
        send(std::move(request), message.get(), noteWindows);
    }

    static void noteWindows(std::unique_ptr<Request> request, GDBusMessage* reply) {
        // A list is no error: only its owner's reply counts.
        if (reply == nullptr || !countsAsReply(senderOf(reply), request->owner, false)) return;
        if (auto windows = openWindowsFromGetReply(methodReturnBody(reply, "(v)"))) {
            request->workspace.shown.noteWindowsAfterShow(request->show, std::move(*windows));
        }
    }

    // Started directly, without a shell, with the token in its environment.
    static void runNewWindowCommand(std::unique_ptr<Request> request, const KnownFileManager& fileManager) {
        const auto command = newWindowCommand(fileManager, request->uri, request->path);
        std::vector<gchar*> argv;
        argv.reserve(command.size() + 1);
        for (const auto& word : command) argv.push_back(const_cast<gchar*>(word.c_str()));
        argv.push_back(nullptr);
        gchar** environment = g_get_environ();
        if (!request->token.empty()) {
            environment = g_environ_setenv(environment, "XDG_ACTIVATION_TOKEN", request->token.text().c_str(), TRUE);
            environment = g_environ_setenv(environment, "DESKTOP_STARTUP_ID", request->token.text().c_str(), TRUE);
        }
        // Without G_SPAWN_DO_NOT_REAP_CHILD, GLib leaves no child of ours behind.
        const auto flags =
            static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL | G_SPAWN_STDERR_TO_DEV_NULL);
        const bool started =
            g_spawn_async(nullptr, argv.data(), environment, flags, nullptr, nullptr, nullptr, nullptr);
        g_strfreev(environment);
        if (!started) request->workspace.discardToken(request->token);
    }

    // The asynchronous launch: the synchronous one reports success for a
    // handler that dies at once, and would hold up the main loop besides.
    static void openWithDefaultHandler(std::unique_ptr<Request> request) {
        const auto context = launchContextWith(request->token);
        const std::string uri = request->uri;
        GCancellable* cancellable = request->whileWorkspaceLives.get();
        g_app_info_launch_default_for_uri_async(uri.c_str(), context.get(), cancellable, onDefaultLaunched,
                                                request.release());
    }

    static void onDefaultLaunched(GObject*, GAsyncResult* result, gpointer data) noexcept {
        const auto request = adopt(data);
        // Unreported, like every opening: a folder that cannot be shown goes unnoticed.
        g_app_info_launch_default_for_uri_finish(result, nullptr);
    }

    static void launch(std::unique_ptr<Request> request, GAppInfo* handler) {
        const auto context = launchContextWith(request->token);
        GList uris{.data = request->uri.data(), .next = nullptr, .prev = nullptr};
        GCancellable* cancellable = request->whileWorkspaceLives.get();
        g_app_info_launch_uris_async(handler, &uris, context.get(), cancellable, onLaunched, request.release());
    }

    static void onLaunched(GObject* handler, GAsyncResult* result, gpointer data) noexcept {
        const auto request = adopt(data);
        g_app_info_launch_uris_finish(G_APP_INFO(handler), result, nullptr);
    }

    DbusWorkspace& workspace;
    const Kind kind;
    const std::string key;
    std::string uri;
    const std::string path;
    const ActivationToken token;
    std::uint64_t show;
    const GlibRef<GCancellable> whileWorkspaceLives;
    GlibRef<GDBusConnection> bus;
    Step next = nullptr;
    // The unique name that owns the file manager's name, once known.
    std::string owner;
    // Its application, as found or remembered.
    Application found;
    std::vector<std::string> candidates;
    gint64 lookupEnds = 0;
    // The search for the application asked the bus about every name, and only the bus answered.
    bool searchFinishes = false;
    bool inFlight = true;
};

DbusWorkspace::DbusWorkspace(ShowRecorder& shownFolders, StartupFeedback& startupFeedback, DbusWorkspaceTiming timing)
    : shown{shownFolders}, feedback{startupFeedback}, timing{timing}, whileAlive{GlibRef<GCancellable>::adopt(
                                                                          g_cancellable_new())} {}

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
    auto request = std::make_unique<Request>(*this, kind, key, uri.get(), folderPath, token, show);
    inFlight.emplace(std::move(key), request.get());
    Request::start(std::move(request));
}

void DbusWorkspace::discardToken(const ActivationToken& token) {
    if (!token.empty()) feedback.complete(token);
}

void DbusWorkspace::finished(const std::string& key) { inFlight.erase(key); }

const DbusWorkspace::Application* DbusWorkspace::knownApplication(const std::string& owner) const {
    if (!application.owner.empty() && owner == application.owner) return &application;
    // Searched in vain a moment ago: this show goes on without it.
    static const Application none;
    const auto retryUs = std::chrono::duration_cast<std::chrono::microseconds>(timing.lookupRetry).count();
    if (owner == unfinishedOwner && g_get_monotonic_time() - unfinishedAt < retryUs) return &none;
    return nullptr;
}

void DbusWorkspace::rememberApplication(Application found) {
    application = std::move(found);
    unfinishedOwner.clear();
}

void DbusWorkspace::searchUnfinished(const std::string& owner) {
    unfinishedOwner = owner;
    unfinishedAt = g_get_monotonic_time();
}

}  // namespace tvl
