// A stand-in for the desktop's notification server on a private session bus:
// owns org.freedesktop.Notifications and records every notification it is
// asked to show.
//
//   tovelin_fake_notification_server CONTROL_FILE NOTIFY_LOG
//
// The control file is read again on every call, one setting per line:
//   notify answers | fails | hangs | wrong-type              (default answers)
// "answers" replies a fresh id, "fails" an org.freedesktop.DBus.Error.Failed,
// "hangs" never replies, "wrong-type" a string in place of the id. Each Notify
// call is appended to NOTIFY_LOG as one line, its parameters in GVariant's
// text form, before it is answered. A notification stays until CloseNotification;
// SIGUSR1 presses the first button of the newest one (ActionInvoked, then
// NotificationClosed with reason 2); SIGUSR2 clicks the body of the newest
// one as GNOME Shell does: its "default" action where it has one, else an
// activation of the application its "desktop-entry" hint names (Activate of
// org.freedesktop.Application on that name), then NotificationClosed.
//
// Standard output says "ready" once the name is owned, "notify" for each Notify
// received and "pressed" once a press or a click has been signalled (and any
// activation has been answered), so tests wait on
// events instead of time.

#include <gio/gio.h>
#include <glib-unix.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "glib_session/glib_ref.hpp"
#include "fakes/fake_peer.hpp"

namespace {

using tvl::GlibRef;
using tvl::GlibString;
using tvl::test::appendLine;
using tvl::test::say;

constexpr const char* kName = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr guint32 kClosedByUser = 2;
constexpr guint32 kClosedByCall = 3;

constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" name="app_name" direction="in"/><arg type="u" name="replaces_id" direction="in"/>
      <arg type="s" name="app_icon" direction="in"/><arg type="s" name="summary" direction="in"/>
      <arg type="s" name="body" direction="in"/><arg type="as" name="actions" direction="in"/>
      <arg type="a{sv}" name="hints" direction="in"/><arg type="i" name="expire_timeout" direction="in"/>
      <arg type="u" name="id" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" name="id" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" name="capabilities" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" name="name" direction="out"/><arg type="s" name="vendor" direction="out"/>
      <arg type="s" name="version" direction="out"/><arg type="s" name="spec_version" direction="out"/>
    </method>
    <signal name="NotificationClosed"><arg type="u" name="id"/><arg type="u" name="reason"/></signal>
    <signal name="ActionInvoked"><arg type="u" name="id"/><arg type="s" name="action_key"/></signal>
  </interface>
</node>)";

struct Shown {
    guint32 id = 0;
    // The first button's key, and whether the body has an action of its own.
    std::string firstButton;
    bool clickAction = false;
    std::string desktopEntry;
};

struct FakeNotificationServer {
    std::string controlPath;
    std::string logPath;
    GlibRef<GDBusNodeInfo> introspection;
    GDBusConnection* connection = nullptr;
    std::vector<Shown> shown;
    // Never answered while "hangs" is set.
    std::vector<GlibRef<GDBusMethodInvocation>> hanging;
    guint32 nextId = 1;
};

std::string notifyAnswer(const std::string& controlPath) {
    std::ifstream in{controlPath};
    std::string answer = "answers";
    for (std::string line; std::getline(in, line);) {
        std::istringstream words{line};
        std::string keyword;
        if (words >> keyword && keyword == "notify") words >> answer;
    }
    return answer;
}

void emit(FakeNotificationServer& fake, const char* signal, GVariant* parameters) {
    g_dbus_connection_emit_signal(fake.connection, nullptr, kPath, kInterface, signal, parameters, nullptr);
}

void notify(FakeNotificationServer& fake, GVariant* parameters, GDBusMethodInvocation* invocation) {
    say("notify");
    const GlibString text{g_variant_print(parameters, TRUE)};
    appendLine(fake.logPath, text.get());
    const auto answer = notifyAnswer(fake.controlPath);
    if (answer == "fails") {
        g_dbus_method_invocation_return_dbus_error(invocation, "org.freedesktop.DBus.Error.Failed",
                                                   "Cannot show notifications");
    } else if (answer == "hangs") {
        fake.hanging.push_back(GlibRef<GDBusMethodInvocation>::share(invocation));
    } else if (answer == "wrong-type") {
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(s)", "not an id"));
    } else {
        const auto actions = GlibRef<GVariant>::adopt(g_variant_get_child_value(parameters, 5));
        Shown shown;
        shown.id = fake.nextId++;
        // Keys and labels alternate.
        for (gsize index = 0; index + 1 < g_variant_n_children(actions.get()); index += 2) {
            const auto key = GlibRef<GVariant>::adopt(g_variant_get_child_value(actions.get(), index));
            const std::string name = g_variant_get_string(key.get(), nullptr);
            if (name == "default") {
                shown.clickAction = true;
            } else if (shown.firstButton.empty()) {
                shown.firstButton = name;
            }
        }
        const auto hints = GlibRef<GVariant>::adopt(g_variant_get_child_value(parameters, 6));
        const gchar* entry = nullptr;
        if (g_variant_lookup(hints.get(), "desktop-entry", "&s", &entry)) shown.desktopEntry = entry;
        fake.shown.push_back(shown);
        const guint32 id = shown.id;
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", id));
    }
}

void closeNotification(FakeNotificationServer& fake, GVariant* parameters, GDBusMethodInvocation* invocation) {
    guint32 id = 0;
    g_variant_get(parameters, "(u)", &id);
    std::erase_if(fake.shown, [&](const Shown& notification) { return notification.id == id; });
    g_dbus_method_invocation_return_value(invocation, nullptr);
    emit(fake, "NotificationClosed", g_variant_new("(uu)", id, kClosedByCall));
}

void onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method, GVariant* parameters,
                  GDBusMethodInvocation* invocation, gpointer data) {
    auto& fake = *static_cast<FakeNotificationServer*>(data);
    if (g_strcmp0(method, "Notify") == 0) {
        notify(fake, parameters, invocation);
    } else if (g_strcmp0(method, "CloseNotification") == 0) {
        closeNotification(fake, parameters, invocation);
    } else if (g_strcmp0(method, "GetCapabilities") == 0) {
        // No "body-markup": the body then comes as written, so a record holds the texts byte for byte.
        const gchar* capabilities[] = {"actions", "body", nullptr};
        g_dbus_method_invocation_return_value(invocation, g_variant_new("(^as)", capabilities));
    } else {
        g_dbus_method_invocation_return_value(invocation,
                                              g_variant_new("(ssss)", "tovelin-fake", "Tovelin tests", "1", "1.2"));
    }
}

const GDBusInterfaceVTable kVTable = {onMethodCall, nullptr, nullptr, {}};

// The application's object path as GApplication exports it: its id, dots as slashes.
std::string applicationPath(const std::string& id) {
    std::string path = "/" + id;
    std::replace(path.begin(), path.end(), '.', '/');
    return path;
}

void activate(FakeNotificationServer& fake, const std::string& id) {
    const auto reply = GlibRef<GVariant>::adopt(g_dbus_connection_call_sync(
        fake.connection, id.c_str(), applicationPath(id).c_str(), "org.freedesktop.Application", "Activate",
        g_variant_new_parsed("(@a{sv} {},)"), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
}

// The newest notification's first button pressed, or its body clicked.
void answerNewest(FakeNotificationServer& fake, bool click) {
    if (fake.connection == nullptr || fake.shown.empty()) return;
    const Shown newest = fake.shown.back();
    fake.shown.pop_back();
    if (!click) {
        emit(fake, "ActionInvoked", g_variant_new("(us)", newest.id, newest.firstButton.c_str()));
    } else if (newest.clickAction) {
        emit(fake, "ActionInvoked", g_variant_new("(us)", newest.id, "default"));
    } else if (!newest.desktopEntry.empty()) {
        activate(fake, newest.desktopEntry);
    }
    emit(fake, "NotificationClosed", g_variant_new("(uu)", newest.id, kClosedByUser));
    g_dbus_connection_flush_sync(fake.connection, nullptr, nullptr);
    say("pressed");
}

gboolean onPress(gpointer data) {
    answerNewest(*static_cast<FakeNotificationServer*>(data), false);
    return G_SOURCE_CONTINUE;
}

gboolean onClick(gpointer data) {
    answerNewest(*static_cast<FakeNotificationServer*>(data), true);
    return G_SOURCE_CONTINUE;
}

void onBusAcquired(GDBusConnection* connection, const gchar*, gpointer data) {
    auto& fake = *static_cast<FakeNotificationServer*>(data);
    fake.connection = connection;
    g_dbus_connection_register_object(connection, kPath, fake.introspection.get()->interfaces[0], &kVTable, &fake,
                                      nullptr, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: tovelin_fake_notification_server CONTROL_FILE NOTIFY_LOG\n", stderr);
        return 2;
    }
    FakeNotificationServer fake;
    fake.controlPath = argv[1];
    fake.logPath = argv[2];
    fake.introspection = GlibRef<GDBusNodeInfo>::adopt(g_dbus_node_info_new_for_xml(kIntrospection, nullptr));

    g_unix_signal_add(SIGUSR1, onPress, &fake);
    g_unix_signal_add(SIGUSR2, onClick, &fake);
    return tvl::test::serveName(kName, onBusAcquired, &fake);
}
