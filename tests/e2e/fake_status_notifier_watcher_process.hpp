#pragma once

#include <string>
#include <vector>

#include "e2e/child_process.hpp"
#include "e2e/session_bus.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {

// The fake tray watcher (tests/fakes/fake_status_notifier_watcher.cpp) on a
// private bus, observed through its record of registrations.
class FakeStatusNotifierWatcherProcess {
public:
    struct Registration {
        std::string sender;
        std::string service;
        friend bool operator==(const Registration&, const Registration&) = default;
    };

    explicit FakeStatusNotifierWatcherProcess(const SessionBus& bus);

    // Waits until it owns org.kde.StatusNotifierWatcher.
    bool ready();
    // Every item registered with it, in order.
    std::vector<Registration> registrations() const;

    ChildProcess& process() { return child; }

private:
    test::TemporaryDirectory folder;
    std::string logPath;
    ChildProcess child;
};

// The fake panel (tests/fakes/fake_tray_panel.cpp) run to its end against
// the item registered as `service`, with `command` and its arguments.
Finished runTrayPanel(const SessionBus& bus, const std::string& root, const std::string& service,
                      std::vector<std::string> command);

}  // namespace tvl::e2e
