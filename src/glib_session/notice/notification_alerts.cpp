#include "glib_session/notice/notification_alerts.hpp"

#include <algorithm>
#include <string_view>
#include <utility>

#include "glib_session/startup/activation_platform_data.hpp"
#include "glib_session/dbus_reply.hpp"
#include "glib_session/application/glib_application.hpp"

namespace tvl {

namespace {

constexpr const char* kServerName = "org.freedesktop.Notifications";
constexpr const char* kServerPath = "/org/freedesktop/Notifications";
constexpr const char* kServerInterface = "org.freedesktop.Notifications";
// Stays until the user dismisses it, as an alert stays until it is answered.
constexpr gint32 kNeverExpires = 0;
// Kept in memory against a server that never says a notification went; one
// comes at most every half minute, so this many is hours of them.
constexpr std::size_t kMostOpen = 16;
// The interface names a dozen; a longer answer is not read to its end.
constexpr gsize kMostCapabilities = 64;

// Any key but "default": that one is the click on the notification itself,
// and servers show no button for it.
std::string actionKey(std::size_t index) { return "button-" + std::to_string(index + 1); }
// A click on the notification's body, given an action of its own so that it
// does what the button does: closes it and nothing else. Without one, a
// server that knows the application from "desktop-entry" activates it, and
// an activation is a return.
constexpr const char* kClickKey = "default";

// GVariant takes UTF-8 only; a stray byte would otherwise lose the whole notification.
std::string validUtf8(const std::string& text) {
    const GlibString valid{g_utf8_make_valid(text.c_str(), static_cast<gssize>(text.size()))};
    return valid.get();
}

// A server that takes markup in the body reads "&" or "<" as markup, one that
// does not shows the body as it comes: the text is escaped only for the first.
std::string bodyFor(const std::string& text, bool markup) {
    std::string valid = validUtf8(text);
    if (!markup) return valid;
    const GlibString escaped{g_markup_escape_text(valid.c_str(), static_cast<gssize>(valid.size()))};
    return escaped.get();
}

bool readsMarkup(GVariant* capabilities) {
    if (capabilities == nullptr || !g_variant_is_of_type(capabilities, G_VARIANT_TYPE("(as)"))) return false;
    const auto names = GlibRef<GVariant>::adopt(g_variant_get_child_value(capabilities, 0));
    const gsize count = std::min(g_variant_n_children(names.get()), kMostCapabilities);
    for (gsize index = 0; index < count; ++index) {
        const auto name = GlibRef<GVariant>::adopt(g_variant_get_child_value(names.get(), index));
        if (g_strcmp0(g_variant_get_string(name.get(), nullptr), "body-markup") == 0) return true;
    }
    return false;
}

GVariant* notifyParameters(const NotificationAlerts::Notice& notice, bool markup) {
    GVariantBuilder actions;
    g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
    for (std::size_t index = 0; index < notice.buttons.size(); ++index) {
        g_variant_builder_add(&actions, "s", actionKey(index).c_str());
        g_variant_builder_add(&actions, "s", validUtf8(notice.buttons[index]).c_str());
    }
    // Named as the first button, should a server show it as one.
    const std::string click = notice.buttons.empty() ? std::string{} : validUtf8(notice.buttons.front());
    g_variant_builder_add(&actions, "s", kClickKey);
    g_variant_builder_add(&actions, "s", click.c_str());
    GVariantBuilder hints;
    g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(kApplicationId));
    return g_variant_new("(susssasa{sv}i)", kApplicationName, 0U, kApplicationId, validUtf8(notice.summary).c_str(),
                         bodyFor(notice.body, markup).c_str(), &actions, &hints, kNeverExpires);
}

class NotificationAlert final : public Alert {
public:
    explicit NotificationAlert(NotificationAlerts& alerts) : alerts{alerts} {}

    void setMessageText(std::string_view text) override { notice.summary = text; }
    void setInformativeText(std::string_view text) override { notice.body = text; }
    void addButtonWithTitle(std::string_view title) override { notice.buttons.emplace_back(title); }
    // Returns at once: nothing waits for the user while the notification is up.
    void show() override { alerts.post(notice); }

private:
    NotificationAlerts& alerts;
    NotificationAlerts::Notice notice;
};

}  // namespace

// One notice on its way to the server. Each asynchronous step owns it and
// hands it to the next; its own reference to the cancellable tells whether
// the service is still there to hear back.
class NotificationAlerts::Posting {
public:
    Posting(NotificationAlerts& alerts, Notice notice)
        : alerts{alerts}, notice{std::move(notice)}, cancellable{
                                                         GlibRef<GCancellable>::share(alerts.cancellable.get())} {}

    static std::unique_ptr<Posting> adopt(gpointer data) {
        return std::unique_ptr<Posting>{static_cast<Posting*>(data)};
    }
    bool serviceLives() const { return !g_cancellable_is_cancelled(cancellable.get()); }

    NotificationAlerts& alerts;
    const Notice notice;
    const GlibRef<GCancellable> cancellable;
};

NotificationAlerts::NotificationAlerts(StartupFeedback& startupFeedback)
    : feedback{startupFeedback}, cancellable{GlibRef<GCancellable>::adopt(g_cancellable_new())} {}

NotificationAlerts::~NotificationAlerts() { g_cancellable_cancel(cancellable.get()); }

std::unique_ptr<Alert> NotificationAlerts::makeAlert() { return std::make_unique<NotificationAlert>(*this); }

std::vector<guint32> NotificationAlerts::openNotifications() const {
    std::vector<guint32> ids;
    for (const auto& notification : open) ids.push_back(notification.id);
    return ids;
}

void NotificationAlerts::post(Notice notice) {
    // Counted until the server has answered, so the subscription stays for its signals.
    ++sending;
    auto posting = std::make_unique<Posting>(*this, std::move(notice));
    GCancellable* cancel = posting->cancellable.get();
    g_bus_get(G_BUS_TYPE_SESSION, cancel, onBus, posting.release());
}

void NotificationAlerts::askCapabilities(std::unique_ptr<Posting> posting, GDBusConnection* bus) {
    if (bus == nullptr) return answered(nullptr);
    GCancellable* cancel = posting->cancellable.get();
    g_dbus_connection_call(bus, kServerName, kServerPath, kServerInterface, "GetCapabilities", nullptr,
                           G_VARIANT_TYPE("(as)"), G_DBUS_CALL_FLAGS_NONE, -1, cancel, onCapabilities,
                           posting.release());
}

void NotificationAlerts::send(std::unique_ptr<Posting> posting, GDBusConnection* bus, GVariant* capabilities) {
    // Before the call: the server may close the notification as soon as it has answered.
    listen(bus);
    const auto message = GlibRef<GDBusMessage>::adopt(
        g_dbus_message_new_method_call(kServerName, kServerPath, kServerInterface, "Notify"));
    g_dbus_message_set_body(message.get(), notifyParameters(posting->notice, readsMarkup(capabilities)));
    // A message rather than a plain call: its reply names the server's unique name.
    // The bus's default time-out bounds a server that never answers.
    GCancellable* cancel = posting->cancellable.get();
    g_dbus_connection_send_message_with_reply(bus, message.get(), G_DBUS_SEND_MESSAGE_FLAGS_NONE, -1, nullptr, cancel,
                                              onReply, posting.release());
}

void NotificationAlerts::answered(GDBusMessage* reply) {
    --sending;
    GVariant* body = methodReturnBody(reply, "(u)");
    const gchar* server = body != nullptr ? g_dbus_message_get_sender(reply) : nullptr;
    if (server != nullptr) {
        guint32 id = 0;
        g_variant_get(body, "(u)", &id);
        if (id != 0) open.push_back({id, server});
        if (open.size() > kMostOpen) open.pop_front();
    }
    stopListeningWhenIdle();
}

void NotificationAlerts::finished(GDBusConnection* bus, const gchar* sender, const gchar* signal,
                                  GVariant* parameters) {
    if (bus != subscription.bus() || sender == nullptr) return;
    if (g_strcmp0(signal, "ActivationToken") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
        guint32 id = 0;
        const gchar* token = nullptr;
        g_variant_get(parameters, "(u&s)", &id, &token);
        // Only for a notification of ours, from the server that showed it.
        const bool ours = std::ranges::any_of(
            open, [&](const Open& notification) { return notification.id == id && notification.server == sender; });
        if (ours) feedback.complete(activationTokenFrom(token));
        return;
    }
    const bool pressed =
        g_strcmp0(signal, "ActionInvoked") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"));
    const bool closed =
        g_strcmp0(signal, "NotificationClosed") == 0 && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"));
    if (!pressed && !closed) return;
    guint32 id = 0;
    g_variant_get_child(parameters, 0, "u", &id);
    // Only the server that showed it speaks for it: any other peer can send us a signal.
    std::erase_if(open,
                  [&](const Open& notification) { return notification.id == id && notification.server == sender; });
    stopListeningWhenIdle();
}

void NotificationAlerts::listen(GDBusConnection* bus) {
    if (subscription && subscription.bus() == bus) return;
    // A new connection: nothing shown through the old one can be answered any more.
    open.clear();
    subscription = subscribeToSignals(bus, kServerName, kServerInterface, kServerPath, onSignal, this);
}

void NotificationAlerts::stopListeningWhenIdle() {
    if (sending == 0 && open.empty()) subscription.reset();
}

void NotificationAlerts::onBus(GObject*, GAsyncResult* result, gpointer data) noexcept {
    auto posting = Posting::adopt(data);
    const auto bus = GlibRef<GDBusConnection>::adopt(g_bus_get_finish(result, nullptr));
    if (posting->serviceLives()) posting->alerts.askCapabilities(std::move(posting), bus.get());
}

void NotificationAlerts::onCapabilities(GObject* bus, GAsyncResult* result, gpointer data) noexcept {
    auto posting = Posting::adopt(data);
    const auto capabilities =
        GlibRef<GVariant>::adopt(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr));
    if (posting->serviceLives()) posting->alerts.send(std::move(posting), G_DBUS_CONNECTION(bus), capabilities.get());
}

void NotificationAlerts::onReply(GObject* bus, GAsyncResult* result, gpointer data) noexcept {
    auto posting = Posting::adopt(data);
    const auto reply = GlibRef<GDBusMessage>::adopt(
        g_dbus_connection_send_message_with_reply_finish(G_DBUS_CONNECTION(bus), result, nullptr));
    if (posting->serviceLives()) posting->alerts.answered(reply.get());
}

void NotificationAlerts::onSignal(GDBusConnection* bus, const gchar* sender, const gchar*, const gchar*,
                                  const gchar* signal, GVariant* parameters, gpointer self) noexcept {
    static_cast<NotificationAlerts*>(self)->finished(bus, sender, signal, parameters);
}

}  // namespace tvl
