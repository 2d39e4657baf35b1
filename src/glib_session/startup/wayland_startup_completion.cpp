#include "glib_session/startup/wayland_startup_completion.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "glib_session/startup/wayland_wire.hpp"

namespace tvl {

namespace {

using SteadyClock = std::chrono::steady_clock;

// A registry lists a few dozen globals; more than this is not a compositor.
constexpr std::size_t kMostBytesRead = 64 * 1024;

constexpr std::uint32_t kRegistry = 2;
constexpr std::uint32_t kFirstSync = 3;
constexpr std::uint32_t kGtkShell = 4;
constexpr std::uint32_t kSecondSync = 5;

// One client connection; every wait ends at one deadline.
class Connection {
public:
    Connection(const std::string& path, SteadyClock::time_point deadline) : deadline{deadline} {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (path.empty() || path.size() >= sizeof address.sun_path) return;
        std::memcpy(address.sun_path, path.data(), path.size());
        fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) return;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) close();
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() { close(); }

    bool send(std::string_view bytes) {
        while (fd >= 0 && !bytes.empty()) {
            const auto sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (sent > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(sent));
            } else if (sent < 0 && (errno == EAGAIN || errno == EINTR)) {
                if (!wait(POLLOUT)) return false;
            } else {
                return false;
            }
        }
        return fd >= 0;
    }

    // Reads messages until `done` says so; false on an error event, a
    // malformed stream, the end of the stream or the deadline.
    template <typename Done>
    bool readUntil(Done done) {
        bool finished = false;
        bool failed = false;
        const auto each = [&](const wayland::Message& message) {
            if (message.object == wayland::kDisplay && message.opcode == wayland::kDisplayError) failed = true;
            if (!failed && !finished) finished = done(message);
        };
        while (fd >= 0) {
            const auto taken = wayland::splitMessages(pending, each);
            if (!taken || failed) return false;
            pending.erase(0, *taken);
            if (finished) return true;
            if (!wait(POLLIN)) return false;
            char buffer[4096];
            const auto got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            if (got <= 0) return false;
            read += static_cast<std::size_t>(got);
            if (read > kMostBytesRead) return false;
            pending.append(buffer, static_cast<std::size_t>(got));
        }
        return false;
    }

private:
    bool wait(short events) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        if (left.count() <= 0) return false;
        pollfd polled{fd, events, 0};
        return ::poll(&polled, 1, static_cast<int>(left.count())) > 0 && (polled.revents & events) != 0;
    }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }

    int fd = -1;
    const SteadyClock::time_point deadline;
    std::string pending;
    std::size_t read = 0;
};

bool isDone(const wayland::Message& message, std::uint32_t callback) {
    return message.object == callback && message.opcode == wayland::kCallbackDone;
}

}  // namespace

bool completeStartupOnWayland(const std::string& socketPath, const std::string& token,
                              std::chrono::milliseconds budget) {
    Connection connection{socketPath, SteadyClock::now() + budget};
    if (!connection.send(wayland::message(wayland::kDisplay, wayland::kDisplayGetRegistry,
                                          wayland::Arguments{}.uint(kRegistry)) +
                         wayland::message(wayland::kDisplay, wayland::kDisplaySync,
                                          wayland::Arguments{}.uint(kFirstSync)))) {
        return false;
    }
    std::optional<std::uint32_t> shellName;
    const bool listed = connection.readUntil([&](const wayland::Message& message) {
        if (message.object == kRegistry && message.opcode == wayland::kRegistryGlobal) {
            wayland::ArgumentReader arguments{message.arguments};
            const auto name = arguments.uint();
            const auto interface = arguments.string();
            if (name && interface && *interface == wayland::kGtkShell) shellName = *name;
        }
        return isDone(message, kFirstSync);
    });
    if (!listed || !shellName) return false;
    // Version 1 has set_startup_id; the sync after it says the compositor has read it.
    const auto bind = wayland::message(
        kRegistry, wayland::kRegistryBind,
        wayland::Arguments{}.uint(*shellName).string(wayland::kGtkShell).uint(1).uint(kGtkShell));
    const auto complete =
        wayland::message(kGtkShell, wayland::kGtkShellSetStartupId, wayland::Arguments{}.string(token));
    const auto sync = wayland::message(wayland::kDisplay, wayland::kDisplaySync, wayland::Arguments{}.uint(kSecondSync));
    return connection.send(bind + complete + sync) &&
           connection.readUntil([](const wayland::Message& message) { return isDone(message, kSecondSync); });
}

std::string waylandSocketPath(const char* display, const char* runtimeDirectory) {
    const std::string name = display != nullptr ? display : "";
    if (name.empty()) return {};
    if (name.front() == '/') return name;
    if (runtimeDirectory == nullptr || *runtimeDirectory == '\0') return {};
    return std::string{runtimeDirectory} + "/" + name;
}

}  // namespace tvl
