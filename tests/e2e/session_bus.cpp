#include "e2e/session_bus.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

namespace tvl::e2e {

namespace {

// Everyone may own and call anything, as on a session bus; no <servicedir>.
std::string configuration(const std::string& socket) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:path=" + socket + "</listen>\n"
           "  <auth>EXTERNAL</auth>\n"
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

// The daemon prints its address once it listens; read it with a deadline.
std::string readLine(int fd, std::chrono::milliseconds timeout) {
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (line.empty() || line.back() != '\n') {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        pollfd ready{.fd = fd, .events = POLLIN, .revents = 0};
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) return {};
        char buffer[256];
        const auto count = ::read(fd, buffer, sizeof buffer);
        if (count <= 0) return {};
        line.append(buffer, static_cast<std::size_t>(count));
    }
    line.pop_back();
    return line;
}

}  // namespace

SessionBus::SessionBus() {
    const std::string config = folder / "session.conf";
    std::ofstream{config} << configuration(folder / "bus");

    int addressPipe[2];
    if (::pipe2(addressPipe, O_CLOEXEC) != 0) return;
    ChildProcess::Options options{
        .arguments = {"dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile", "--print-address=3"},
        .environment = Environment::isolated(folder.path()),
        .passAsFd3 = addressPipe[1],
    };
    daemon = std::make_unique<ChildProcess>(std::move(options));
    ::close(addressPipe[1]);
    if (daemon->started()) busAddress = readLine(addressPipe[0], std::chrono::seconds{10});
    ::close(addressPipe[0]);
}

SessionBus::~SessionBus() {
    if (daemon) daemon->terminate(std::chrono::seconds{5});
}

}  // namespace tvl::e2e
