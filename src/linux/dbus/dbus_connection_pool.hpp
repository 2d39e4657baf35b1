#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "linux/dbus/dbus_address.hpp"
#include "linux/dbus/dbus_wire_connection.hpp"

namespace tvl {

// Connections to one bus, kept open between calls: a tracking pass then costs
// one write and one read, with no connection set up. Calls from several
// threads each take a connection of their own, so they run side by side.
// Safe to use from several threads at once.
class DbusConnectionPool {
public:
    explicit DbusConnectionPool(std::vector<DbusSocketAddress> addresses);

    // `call` on an idle connection, or on a new one when none is idle.
    DbusCallResult call(const DbusMethodCall& call, std::chrono::milliseconds timeout);

    // For a caller that drives a call itself: an idle connection, which has
    // made a call before and so can start one without waiting, taken out of
    // the pool; nothing when none is idle.
    std::unique_ptr<DbusWireConnection> takeIdle();
    // Kept for the next call, unless it is closed.
    void putBack(std::unique_ptr<DbusWireConnection> connection);

private:
    const std::vector<DbusSocketAddress> addresses;
    std::mutex mutex;
    std::vector<std::unique_ptr<DbusWireConnection>> idle;
};

}  // namespace tvl
