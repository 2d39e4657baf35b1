#include "e2e/session_bus.hpp"

#include <chrono>
#include <fstream>

#include "e2e/line_pipe.hpp"

namespace tvl::e2e {

namespace {

std::string xmlEscaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// Everyone may own and call anything, as on a session bus.
std::string configuration(const std::string& socket, const std::string& serviceFolder) {
    return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
           " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
           "<busconfig>\n"
           "  <type>session</type>\n"
           "  <listen>unix:path=" +
           socket +
           "</listen>\n"
           "  <auth>EXTERNAL</auth>\n" +
           (serviceFolder.empty() ? std::string{} : "  <servicedir>" + xmlEscaped(serviceFolder) + "</servicedir>\n") +
           "  <policy context=\"default\">\n"
           "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
           "    <allow eavesdrop=\"true\"/>\n"
           "    <allow own=\"*\"/>\n"
           "  </policy>\n"
           "</busconfig>\n";
}

}  // namespace

SessionBus::SessionBus(const std::string& serviceFolder) {
    const std::string config = folder / "session.conf";
    std::ofstream{config} << configuration(folder / "bus", serviceFolder);

    LinePipe address;
    ChildProcess::Options options{
        .arguments = {"dbus-daemon", "--config-file=" + config, "--nofork", "--nopidfile", "--print-address=3"},
        .environment = Environment::isolated(folder.path()),
        .passAsFd3 = address.writeEnd(),
    };
    daemon = std::make_unique<ChildProcess>(std::move(options));
    address.closeWriteEnd();
    // Printed once it listens.
    if (daemon->started()) busAddress = address.readLine(std::chrono::seconds{10});
}

SessionBus::~SessionBus() { stop(); }

void SessionBus::stop() {
    if (daemon) daemon->terminate(std::chrono::seconds{5});
}

}  // namespace tvl::e2e
