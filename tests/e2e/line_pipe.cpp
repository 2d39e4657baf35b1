/*
 * Carries a single line from a child process to its parent over a pipe. The write end goes to the
 * child, and the parent then closes its own copy, because the read end reports end of file only
 * when no write end is left open.
 */
#include "e2e/line_pipe.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace tvl::e2e {

LinePipe::LinePipe() {
    // Close-on-exec: only the child it is handed to explicitly gets it.
    if (::pipe2(fds, O_CLOEXEC) != 0) fds[0] = fds[1] = -1;
}

LinePipe::~LinePipe() {
    closeWriteEnd();
    if (fds[0] >= 0) ::close(fds[0]);
}

void LinePipe::closeWriteEnd() {
    if (fds[1] >= 0) ::close(fds[1]);
    // Marked closed so that the destructor's second call does nothing.
    fds[1] = -1;
}

std::string LinePipe::readLine(std::chrono::milliseconds timeout) {
    if (fds[0] < 0) return {};
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // One read may bring only part of the line, so pieces are joined until the last byte is a line
    // feed.
    while (line.empty() || line.back() != '\n') {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd ready{.fd = fds[0], .events = POLLIN, .revents = 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return {};
        char buffer[256];
        const auto count = ::read(fds[0], buffer, sizeof buffer);
        if (count <= 0) return {};
        line.append(buffer, static_cast<std::size_t>(count));
    }
    line.pop_back();
    return line;
}

}  // namespace tvl::e2e
