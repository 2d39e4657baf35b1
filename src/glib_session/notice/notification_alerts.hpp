#pragma once

#include <gio/gio.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/alert.hpp"
#include "glib_session/glib_bus_guards.hpp"
#include "glib_session/glib_ref.hpp"
#include "glib_session/startup/startup_feedback.hpp"

namespace tvl {

// Alerts as desktop notifications, sent straight to org.freedesktop.Notifications
// on the session bus: the message text is the summary, the informative text
// the body, each button an action. Running one sends it and returns at once;
// it stays until the user dismisses it, presses a button or clicks it, and
// none of those does anything more than close it. Without a
// notification server, or with one that fails, nothing is shown and nothing
// is reported.
//
// Not GNotification: without a bus it warns, and it routes a pressed button
// through the application's own activation.
class NotificationAlerts final : public AlertService {
public:
    // What one notification shows.
    struct Notice {
        std::string summary;
        std::string body;
        std::vector<std::string> buttons;
    };

    // A token the server hands over for a click (ActivationToken, sent
    // before ActionInvoked) opens nothing: a notice starts nothing, so the
    // token is completed through `feedback`.
    explicit NotificationAlerts(StartupFeedback& feedback);
    ~NotificationAlerts() override;
    NotificationAlerts(const NotificationAlerts&) = delete;
    NotificationAlerts& operator=(const NotificationAlerts&) = delete;

    std::unique_ptr<Alert> makeAlert() override;
    // A notification is never modal.
    bool isModalAlertUp() const override { return false; }

    // Sends `notice` without waiting for the server; on the calling thread's main context.
    void post(Notice notice);

    // The ids of the notifications shown and not yet answered or closed, oldest
    // first: the ones it still listens for.
    std::vector<guint32> openNotifications() const;

private:
    class Posting;
    struct Open {
        guint32 id;
        // The unique name of the server that showed it: only that peer speaks for it.
        std::string server;
    };

    void askCapabilities(std::unique_ptr<Posting> posting, GDBusConnection* bus);
    void send(std::unique_ptr<Posting> posting, GDBusConnection* bus, GVariant* capabilities);
    // The server's reply to Notify; null when there is none.
    void answered(GDBusMessage* reply);
    void finished(GDBusConnection* bus, const gchar* sender, const gchar* signal, GVariant* parameters);
    void listen(GDBusConnection* bus);
    void stopListeningWhenIdle();

    static void onBus(GObject* source, GAsyncResult* result, gpointer posting) noexcept;
    static void onCapabilities(GObject* bus, GAsyncResult* result, gpointer posting) noexcept;
    static void onReply(GObject* bus, GAsyncResult* result, gpointer posting) noexcept;
    static void onSignal(GDBusConnection* bus, const gchar* sender, const gchar* path, const gchar* interface,
                         const gchar* signal, GVariant* parameters, gpointer self) noexcept;

    StartupFeedback& feedback;
    // Cancelled when the service goes, so no reply reaches it afterwards.
    GlibRef<GCancellable> cancellable;
    BusSignalSubscription subscription;
    std::size_t sending = 0;
    std::deque<Open> open;
};

}  // namespace tvl
