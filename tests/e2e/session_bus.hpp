#pragma once

#include <memory>
#include <string>

#include "e2e/child_process.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {

// A private session bus: its own dbus-daemon, configuration and socket, with
// no service files unless given a folder of them, so nothing is started by
// activation otherwise. Stopped when the object goes.
class SessionBus {
public:
    explicit SessionBus(const std::string& serviceFolder = "");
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
