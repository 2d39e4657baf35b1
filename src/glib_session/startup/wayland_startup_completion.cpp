#include "glib_session/startup/wayland_startup_completion.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <optional>

#include "gtk_shell1_startup-client-protocol.h"

namespace tvl {

namespace {

using SteadyClock = std::chrono::steady_clock;

// The library reports a broken compositor on standard error; the program prints nothing.
void silentLog(const char* /*format*/, va_list /*arguments*/) {}

// Connected without waiting, so that a compositor whose queue of clients is
// full refuses at once instead of holding the caller.
int connectTo(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One client connection; every wait ends at one deadline.
class Connection {
public:
    Connection(const std::string& path, SteadyClock::time_point deadline) : deadline{deadline} {
        wl_log_set_handler_client(silentLog);
        const int fd = connectTo(path);
        // The display owns the socket from here on, even when it fails.
        if (fd >= 0) display = wl_display_connect_to_fd(fd);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    ~Connection() {
        if (shell != nullptr) gtk_shell1_destroy(shell);
        if (registry != nullptr) wl_registry_destroy(registry);
        if (display != nullptr) wl_display_disconnect(display);
    }

    // Lists the compositor's globals; true once it has, with gtk_shell1 among them.
    bool findShell() {
        if (display == nullptr) return false;
        registry = wl_display_get_registry(display);
        static constexpr wl_registry_listener kListener{.global = onGlobal, .global_remove = onGlobalRemove};
        wl_registry_add_listener(registry, &kListener, this);
        return roundTrip() && shellName.has_value();
    }

    // Version 1 has set_startup_id; the round trip after it says the compositor has read it.
    bool endStartup(const std::string& token) {
        shell = static_cast<gtk_shell1*>(wl_registry_bind(registry, *shellName, &gtk_shell1_interface, 1));
        gtk_shell1_set_startup_id(shell, token.c_str());
        return roundTrip();
    }

private:
    static void onGlobal(void* data, wl_registry* /*registry*/, std::uint32_t name, const char* interface,
                         std::uint32_t /*version*/) {
        auto* self = static_cast<Connection*>(data);
        if (interface != nullptr && std::strcmp(interface, gtk_shell1_interface.name) == 0) self->shellName = name;
    }
    static void onGlobalRemove(void* /*data*/, wl_registry* /*registry*/, std::uint32_t /*name*/) {}
    static void onDone(void* data, wl_callback* /*callback*/, std::uint32_t /*serial*/) {
        *static_cast<bool*>(data) = true;
    }

    // wl_display_roundtrip without waiting past the deadline: a sync, then
    // reads until its done event, each read within what is left.
    bool roundTrip() {
        bool done = false;
        wl_callback* callback = wl_display_sync(display);
        static constexpr wl_callback_listener kListener{.done = onDone};
        wl_callback_add_listener(callback, &kListener, &done);
        bool ok = true;
        while (ok && !done) ok = readOnce();
        wl_callback_destroy(callback);
        return ok && done && wl_display_get_error(display) == 0;
    }

    bool readOnce() {
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) return false;
        }
        while (wl_display_flush(display) < 0) {
            if (errno != EAGAIN || !wait(POLLOUT)) {
                wl_display_cancel_read(display);
                return false;
            }
        }
        if (!wait(POLLIN)) {
            wl_display_cancel_read(display);
            return false;
        }
        return wl_display_read_events(display) == 0 && wl_display_dispatch_pending(display) >= 0;
    }

    bool wait(short events) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
        if (left.count() <= 0) return false;
        pollfd polled{wl_display_get_fd(display), events, 0};
        return ::poll(&polled, 1, static_cast<int>(left.count())) > 0 && (polled.revents & events) != 0;
    }

    const SteadyClock::time_point deadline;
    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    gtk_shell1* shell = nullptr;
    std::optional<std::uint32_t> shellName;
};

}  // namespace

bool completeStartupOnWayland(const std::string& socketPath, const std::string& token,
                              std::chrono::milliseconds budget) {
    Connection connection{socketPath, SteadyClock::now() + budget};
    return connection.findShell() && connection.endStartup(token);
}

std::string waylandSocketPath(const char* display, const char* runtimeDirectory) {
    const std::string name = display != nullptr ? display : "";
    if (name.empty()) return {};
    if (name.front() == '/') return name;
    if (runtimeDirectory == nullptr || *runtimeDirectory == '\0') return {};
    return std::string{runtimeDirectory} + "/" + name;
}

}  // namespace tvl
