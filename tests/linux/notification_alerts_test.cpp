#include "glib_session/notice/notification_alerts.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "linux/main_context_wait.hpp"
#include "linux/private_session_bus.hpp"
#include "glib_session/glib_ref.hpp"

namespace tvl {
namespace {

// Serves both as the bus name the server owns and as the interface name its signals carry.
constexpr const char* kServerName = "org.freedesktop.Notifications";
constexpr const char* kServerPath = "/org/freedesktop/Notifications";

// GDBus checks incoming calls against this description and refuses arguments of other types, so
// handle sees a Notify only with the signature (susssasa{sv}i).
constexpr const char* kServerXml = R"(
<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
  </interface>
</node>)";

// TRUE adds type annotations, so values that differ only in type, such as 0 and uint32 0, print
// differently and a failed comparison is readable.
std::string printed(GVariant* value) {
    const GlibString text{g_variant_print(value, TRUE)};
    return text.get();
}

// A notification server on its own connection that records every Notify. It
// is served by the test's main context, the one the alerts' calls go out from.
// The tokens the notices completed.
class RecordingFeedback final : public StartupFeedback {
public:
    void complete(const ActivationToken& token) override { completed.push_back(token.text()); }
    std::vector<std::string> completed;
};

// Answers Notify with rising ids, at once or when told to, and can send the interface's signals.
// Each instance has its own connection and so its own unique name, which lets two of them on one
// bus play the real server and some other peer.
class RecordingNotificationServer {
public:
    struct Options {
        bool takesMarkup = true;
        // A second server started at 100 gives ids that show which of the two answered.
        guint32 firstId = 1;
    };

    RecordingNotificationServer(const std::string& address, Options options)
        : options{options}, nextId{options.firstId}, connection{test::connectPeer(address)} {
        node = GlibRef<GDBusNodeInfo>::adopt(g_dbus_node_info_new_for_xml(kServerXml, nullptr));
        static const GDBusInterfaceVTable vtable{
            .method_call = onMethodCall, .get_property = nullptr, .set_property = nullptr, .padding = {}};
        registration = g_dbus_connection_register_object(connection.get(), kServerPath, node.get()->interfaces[0],
                                                         &vtable, this, nullptr, nullptr);
    }
    // GDBus holds the address of this object as the callback's user data, so a copy or move would
    // leave the registration pointing at the wrong object.
    RecordingNotificationServer(const RecordingNotificationServer&) = delete;
    RecordingNotificationServer& operator=(const RecordingNotificationServer&) = delete;
    ~RecordingNotificationServer() {
        // Comes before the members go, so that no later call is dispatched to a destroyed object.
        g_dbus_connection_unregister_object(connection.get(), registration);
        g_dbus_connection_close_sync(connection.get(), nullptr, nullptr);
    }

    bool takeName() { return test::ownName(connection.get(), kServerName); }
    void releaseName() {
        // The synchronous call returns once the bus has replied, so another connection can take
        // the name straight afterwards.
        const auto reply = GlibRef<GVariant>::adopt(g_dbus_connection_call_sync(
            connection.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ReleaseName",
            g_variant_new("(s)", kServerName), G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
    }

    // Sends a signal of the interface, to everyone or to one peer, and sees it onto the bus.
    void emit(const char* signal, GVariant* parameters, const char* destination = nullptr) {
        g_dbus_connection_emit_signal(connection.get(), destination, kServerPath, kServerName, signal, parameters,
                                      nullptr);
        g_dbus_connection_flush_sync(connection.get(), nullptr, nullptr);
    }

    void answerWaiting() {
        // Each answer takes the reference the call came with; the holder drops its own.
        for (auto& invocation : waiting) {
            g_dbus_method_invocation_return_value(invocation.get(), g_variant_new("(u)", nextId++));
        }
        waiting.clear();
    }

    // The parameters of every Notify, in the order received.
    std::vector<GlibRef<GVariant>> notified;
    // Otherwise each Notify waits for answerWaiting.
    bool answers = true;

private:
    // Called from GLib's C code, through which no exception may pass; noexcept ends the program
    // instead.
    static void onMethodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* method,
                             GVariant* parameters, GDBusMethodInvocation* invocation, gpointer self) noexcept {
        static_cast<RecordingNotificationServer*>(self)->handle(method, parameters, invocation);
    }

    void handle(const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation) {
        if (g_strcmp0(method, "GetCapabilities") == 0) {
            const gchar* withMarkup[] = {"actions", "body", "body-markup", nullptr};
            const gchar* plain[] = {"actions", "body", nullptr};
            // "^as" reads a string array up to its closing nullptr. Only the presence of
            // "body-markup" differs between the two lists, and it decides whether the body must
            // arrive escaped.
            g_dbus_method_invocation_return_value(invocation,
                                                  g_variant_new("(^as)", options.takesMarkup ? withMarkup : plain));
            return;
        }
        // The parameters are only lent for the length of the call, so keeping them takes a
        // reference of our own.
        notified.push_back(GlibRef<GVariant>::share(parameters));
        if (answers) {
            g_dbus_method_invocation_return_value(invocation, g_variant_new("(u)", nextId++));
        } else {
            // The invocation is kept unanswered with an extra reference. Its id is assigned only
            // in answerWaiting, in the order of arrival.
            waiting.push_back(GlibRef<GDBusMethodInvocation>::share(invocation));
        }
    }

    const Options options;
    guint32 nextId;
    GlibRef<GDBusConnection> connection;
    GlibRef<GDBusNodeInfo> node;
    guint registration = 0;
    std::vector<GlibRef<GDBusMethodInvocation>> waiting;
};

// The alert object is gone when this returns, normally before the loop has run, so a notification
// must not depend on the alert that started it.
void show(NotificationAlerts& alerts, const std::string& summary = "Summary") {
    auto alert = alerts.makeAlert();
    alert->setMessageText(summary);
    alert->setInformativeText("Body");
    alert->addButtonWithTitle("OK");
    alert->show();
}

bool isOpen(const NotificationAlerts& alerts, guint32 id) {
    const auto open = alerts.openNotifications();
    return std::find(open.begin(), open.end(), id) != open.end();
}

// The summary goes out as written in both rows, though it holds "<b>" and "&"; only the body
// changes with the server's capabilities.
TEST(NotificationAlerts, SendsTheAlertAsANotificationThatStaysWithoutWaitingForTheServer) {
    const std::string body = "Fish & chips <i>now</i>, \"quoted\"";
    struct Row {
        const char* name;
        bool takesMarkup;
        std::string sentBody;
    };
    const Row rows[] = {
        {"a server that reads markup gets the body escaped", true,
         "Fish &amp; chips &lt;i&gt;now&lt;/i&gt;, &quot;quoted&quot;"},
        {"a server that reads none gets it as written", false, body},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const test::PrivateSessionBus bus;
        RecordingNotificationServer server{bus.address(), {.takesMarkup = row.takesMarkup}};
        ASSERT_TRUE(server.takeName());
        // Declared before the alerts that are handed a reference to it, so it is destroyed after
        // them.
        RecordingFeedback feedback;
        NotificationAlerts alerts{feedback};

        auto alert = alerts.makeAlert();
        alert->setMessageText("Allow <b>this</b> & that");
        alert->setInformativeText(body);
        alert->addButtonWithTitle("好");
        alert->show();
        // Back before the server, on this same main context, could have been asked.
        EXPECT_TRUE(server.notified.empty());
        // Dropped before the loop turns: the notification must still reach the server.
        alert.reset();

        ASSERT_TRUE(test::iterateUntil([&] { return server.notified.size() == 1; }));
        GVariantBuilder actions;
        g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
        g_variant_builder_add(&actions, "s", "button-1");
        g_variant_builder_add(&actions, "s", "好");
        // The click on the body, named as the button.
        g_variant_builder_add(&actions, "s", "default");
        g_variant_builder_add(&actions, "s", "好");
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string("io.github.tovelin.Tovelin"));
        // In the notification protocol the 0U after the program's name means that no earlier
        // notification is replaced, and the last 0 that it never expires. g_variant_new consumes
        // both builders, and sinking the floating result gives the full reference that adopt takes
        // over.
        const auto expected = GlibRef<GVariant>::adopt(
            g_variant_ref_sink(g_variant_new("(susssasa{sv}i)", "Tovelin", 0U, "io.github.tovelin.Tovelin",
                                             "Allow <b>this</b> & that", row.sentBody.c_str(), &actions, &hints, 0)));
        EXPECT_EQ(printed(server.notified.front().get()), printed(expected.get()));
        // The id is known only from the server's reply, so the notification counts as open some
        // turns after the call was received.
        EXPECT_TRUE(test::iterateUntil([&] { return isOpen(alerts, 1); }));
    }
}

// A signal counts when it has the right form and comes from the connection that showed the
// notification. Owning the well-known name at the time of the signal is not enough, as the last
// row shows.
TEST(NotificationAlerts, ForgetsANotificationOnlyWhenTheServerThatShowedItSaysItWent) {
    enum class From { server, otherPeerToAll, otherPeerToUs, nextOwnerOfTheName };
    struct Row {
        const char* name;
        From from;
        const char* signal;
        bool wellFormed;
        bool forgets;
    };
    const Row rows[] = {
        {"its button pressed", From::server, "ActionInvoked", true, true},
        {"closed", From::server, "NotificationClosed", true, true},
        {"closed, in a form the interface does not have", From::server, "NotificationClosed", false, false},
        {"closed, said by another peer to everyone", From::otherPeerToAll, "NotificationClosed", true, false},
        {"closed, said by another peer straight to us", From::otherPeerToUs, "NotificationClosed", true, false},
        {"closed, said by the next owner of the name", From::nextOwnerOfTheName, "NotificationClosed", true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const test::PrivateSessionBus bus;
        RecordingNotificationServer server{bus.address(), {}};
        RecordingNotificationServer other{bus.address(), {.firstId = 100}};
        ASSERT_TRUE(server.takeName());
        RecordingFeedback feedback;
        NotificationAlerts alerts{feedback};
        show(alerts);
        ASSERT_TRUE(test::iterateUntil([&] { return isOpen(alerts, 1); }));

        const bool pressed = g_strcmp0(row.signal, "ActionInvoked") == 0;
        // ActionInvoked carries (us) and NotificationClosed (uu), so the comparison picks the
        // right form or, on purpose, the wrong one. For the malformed close both sides are false,
        // which are equal, and the signal goes out with the button's (us).
        GVariant* parameters =
            pressed == row.wellFormed ? g_variant_new("(us)", 1U, "button-1") : g_variant_new("(uu)", 1U, 2U);
        // The process-wide session connection, whose unique name is needed to address a signal to
        // this program alone. The bus delivers such a signal even without a matching subscription.
        const auto shared = GlibRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
        switch (row.from) {
            case From::server:
                server.emit(row.signal, parameters);
                break;
            case From::otherPeerToAll:
                other.emit(row.signal, parameters);
                break;
            case From::otherPeerToUs:
                other.emit(row.signal, parameters, g_dbus_connection_get_unique_name(shared.get()));
                break;
            case From::nextOwnerOfTheName:
                // The name must be free before the other server asks for it. From then on new
                // notifications go to that server, whose first id is 100.
                server.releaseName();
                ASSERT_TRUE(other.takeName());
                other.emit(row.signal, parameters);
                break;
        }
        // The next notification's reply comes after that signal: once it is
        // open, the signal has been heard.
        const guint32 next = row.from == From::nextOwnerOfTheName ? 100 : 2;
        show(alerts);
        ASSERT_TRUE(test::iterateUntil([&] { return isOpen(alerts, next); }));
        // The list is compared in order, oldest first: a signal that must be ignored leaves 1 in
        // front of the new id.
        const std::vector<guint32> open = row.forgets ? std::vector<guint32>{next} : std::vector<guint32>{1, next};
        EXPECT_EQ(alerts.openNotifications(), open);
    }
}

TEST(NotificationAlerts, CompletesTheTokenTheServerHandsOverForAClickOnANoticeOfOurs) {
    const test::PrivateSessionBus bus;
    RecordingNotificationServer server{bus.address(), {}};
    RecordingNotificationServer other{bus.address(), {.firstId = 100}};
    ASSERT_TRUE(server.takeName());
    RecordingFeedback feedback;
    NotificationAlerts alerts{feedback};
    show(alerts);
    ASSERT_TRUE(test::iterateUntil([&] { return isOpen(alerts, 1); }));

    // Only the third signal qualifies. The first names an open id but comes from another peer, and
    // the second comes from the server but names an id that was never shown.
    other.emit("ActivationToken", g_variant_new("(us)", 1U, "forged"));
    server.emit("ActivationToken", g_variant_new("(us)", 7U, "not-ours"));
    server.emit("ActivationToken", g_variant_new("(us)", 1U, "click_TIME5"));
    // The next notification's reply comes after those signals.
    show(alerts);
    ASSERT_TRUE(test::iterateUntil([&] { return isOpen(alerts, 2); }));
    // Comparing the whole list shows both that the right token arrived once and that the other two
    // were dropped.
    EXPECT_EQ(feedback.completed, std::vector<std::string>{"click_TIME5"});
}

TEST(NotificationAlerts, KeepsOnlyTheNewestAgainstAServerThatNeverSaysOneWent) {
    const test::PrivateSessionBus bus;
    RecordingNotificationServer server{bus.address(), {}};
    ASSERT_TRUE(server.takeName());
    RecordingFeedback feedback;
    NotificationAlerts alerts{feedback};
    // All 40 calls are started before the loop turns. The server numbers them 1 to 40 in order of
    // arrival, so once 40 is open the earlier replies have been handled too.
    for (int shown = 0; shown < 40; ++shown) show(alerts);
    ASSERT_TRUE(test::iterateUntil([&] { return isOpen(alerts, 40); }));
    std::vector<guint32> newest;
    // The newest 16 remain, 25 to 40; the 24 before them are forgotten although no signal said
    // that they went.
    for (guint32 id = 25; id <= 40; ++id) newest.push_back(id);
    EXPECT_EQ(alerts.openNotifications(), newest);
}

TEST(NotificationAlerts, HearsNothingOnceGone) {
    const test::PrivateSessionBus bus;
    RecordingNotificationServer server{bus.address(), {}};
    ASSERT_TRUE(server.takeName());
    // Holding back the answer leaves a call in flight when the alerts are destroyed.
    server.answers = false;
    RecordingFeedback feedback;
    auto alerts = std::make_unique<NotificationAlerts>(feedback);
    show(*alerts);
    ASSERT_TRUE(test::iterateUntil([&] { return server.notified.size() == 1; }));

    // The order matters: the alerts go first, then come the late reply, which assigns id 1, and a
    // close signal for that same id. Neither may reach the destroyed object.
    alerts.reset();
    server.answerWaiting();
    server.emit("NotificationClosed", g_variant_new("(uu)", 1U, 2U));
    // Its reply comes after that reply and that signal: once it is open,
    // both have been dispatched, to no one.
    server.answers = true;
    // The held call has used up id 1, so the witness is given 2.
    NotificationAlerts witness{feedback};
    show(witness);
    EXPECT_TRUE(test::iterateUntil([&] { return isOpen(witness, 2); }));
}

}  // namespace
}  // namespace tvl
