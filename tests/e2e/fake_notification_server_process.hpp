#pragma once

#include <gio/gio.h>

#include <string>
#include <utility>
#include <vector>

#include "e2e/child_process.hpp"
#include "e2e/scripted_fake.hpp"
#include "e2e/session_bus.hpp"

namespace tvl::e2e {

// One Notify call as the server received it.
struct ReceivedNotification {
    std::string appName;
    guint32 replacesId = 0;
    std::string appIcon;
    std::string summary;
    std::string body;
    std::vector<std::string> actions;
    // Each hint in GVariant's text form, such as "<'io.github.tovelin.Tovelin'>".
    std::vector<std::pair<std::string, std::string>> hints;
    gint32 expireTimeout = -1;
};

// The fake notification server (tests/fakes/fake_notification_server.cpp)
// on a private bus, scripted through its control file and observed through
// its record of Notify calls.
class FakeNotificationServerProcess {
public:
    explicit FakeNotificationServerProcess(const SessionBus& bus, const std::string& control = "");

    // Waits until it owns org.freedesktop.Notifications.
    bool ready() { return fake.ready(); }
    // Replaces the whole control text at once.
    void control(const std::string& text) { fake.control(text); }

    // Every Notify received, in order; a record it cannot read ends the list.
    std::vector<ReceivedNotification> notifications() const;
    // Presses the first button of the newest notification it still shows and
    // waits until it has said so on the bus.
    bool pressNewest();
    // Clicks the body of the newest notification it still shows, as GNOME
    // Shell does, and waits until it has said so on the bus.
    bool clickNewest();

    ChildProcess& process() { return fake.process(); }

private:
    ScriptedFake fake;
};

}  // namespace tvl::e2e
