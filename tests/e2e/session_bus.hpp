#pragma once

#include <memory>
#include <optional>
#include <string>

#include "e2e/child_process.hpp"
#include "e2e/environment.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {

// A private session bus: its own dbus-daemon, configuration and socket. By
// default it has no service files, so nothing is ever started by activation.
// Stopped when the object goes; what it started goes with it unless it left
// the bus's process group.
class SessionBus {
public:
    // What the bus may start: the services described in `serviceDirectory`,
    // run with `environment` (to which the bus adds its own address).
    struct Activation {
        std::string serviceDirectory;
        Environment environment;
    };

    explicit SessionBus(std::optional<Activation> activation = std::nullopt);
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Empty when the bus could not be started.
    const std::string& address() const { return busAddress; }

private:
    test::TemporaryDirectory folder;
    std::unique_ptr<ChildProcess> daemon;
    std::string busAddress;
};

}  // namespace tvl::e2e
