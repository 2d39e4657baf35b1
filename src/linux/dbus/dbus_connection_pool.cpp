#include "linux/dbus/dbus_connection_pool.hpp"

#include <utility>
#include <variant>

namespace tvl {

namespace {

// More than the program's callers ever overlap: a return, a tracking pass
// and a menu command.
constexpr std::size_t kMaxIdleConnections = 4;

}  // namespace

DbusConnectionPool::DbusConnectionPool(std::vector<DbusSocketAddress> addresses) : addresses{std::move(addresses)} {}

DbusCallResult DbusConnectionPool::call(const DbusMethodCall& call, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    if (auto connection = takeIdle()) {
        auto result = connection->call(call, deadline);
        if (!connection->closed()) {
            putBack(std::move(connection));
            return result;
        }
        // A connection idle across a restart of the bus finds it gone; a
        // fresh one answers for the bus as it is now.
        const auto* failure = std::get_if<DbusFailure>(&result);
        if (failure == nullptr || *failure != DbusFailure::notRunning) return result;
    }
    auto connection = DbusWireConnection::connect(addresses);
    if (!connection) return DbusFailure::notRunning;
    auto result = connection->call(call, deadline);
    putBack(std::move(connection));
    return result;
}

std::unique_ptr<DbusWireConnection> DbusConnectionPool::takeIdle() {
    const std::lock_guard lock{mutex};
    if (idle.empty()) return nullptr;
    auto connection = std::move(idle.back());
    idle.pop_back();
    return connection;
}

void DbusConnectionPool::putBack(std::unique_ptr<DbusWireConnection> connection) {
    if (!connection || connection->closed()) return;
    const std::lock_guard lock{mutex};
    if (idle.size() < kMaxIdleConnections) idle.push_back(std::move(connection));
}

}  // namespace tvl
