#pragma once

#include <memory>
#include <string>

#include "e2e/child_process.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {

// A private session bus: its own dbus-daemon, configuration and socket. With
// no service folder nothing is ever started by activation; with one, the
// service files there are its only ones. Stopped when the object goes.
class SessionBus {
public:
    explicit SessionBus(const std::string& serviceFolder = "");
    ~SessionBus();
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;

    // Ends it now, as a session's bus going away: every connection to it closes.
    void stop();

    // Empty when the bus could not be started.
    const std::string& address() const { return busAddress; }

private:
    test::TemporaryDirectory folder;
    std::unique_ptr<ChildProcess> daemon;
    std::string busAddress;
};

}  // namespace tvl::e2e
