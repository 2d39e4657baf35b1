#include "e2e/silent_x_server.hpp"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>

namespace tvl::e2e {

SilentXServer::SilentXServer() {
    for (int number = 7000 + static_cast<int>(getpid() % 1000); number < 9000; ++number) {
        socket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // In the abstract namespace, which libxcb tries first: no file is made.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        std::memcpy(address.sun_path + 1, path.data(), path.size());
        const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
        if (bind(socket, reinterpret_cast<const sockaddr*>(&address), length) == 0 && listen(socket, 8) == 0) {
            display = ":" + std::to_string(number);
            return;
        }
        close(socket);
        socket = -1;
    }
}

SilentXServer::~SilentXServer() {
    if (socket >= 0) close(socket);
}

bool SilentXServer::hasBeenCalled() const {
    // A connection never accepted stays queued: the socket reads as ready.
    pollfd listening{.fd = socket, .events = POLLIN, .revents = 0};
    return socket >= 0 && poll(&listening, 1, 0) > 0;
}

}  // namespace tvl::e2e
