#include "e2e/fake_status_notifier_watcher_process.hpp"

#include "e2e/programs.hpp"
#include "e2e/wait.hpp"

namespace tvl::e2e {

namespace {

Environment onBus(const SessionBus& bus, const std::string& root) {
    return Environment::isolated(root).set("DBUS_SESSION_BUS_ADDRESS", bus.address());
}

}  // namespace

FakeStatusNotifierWatcherProcess::FakeStatusNotifierWatcherProcess(const SessionBus& bus)
    : logPath{folder / "registrations"}, child{{.arguments = {kFakeStatusNotifierWatcherProgram, logPath},
                                                .environment = onBus(bus, folder.path()),
                                                .passAsFd3 = -1}} {}

bool FakeStatusNotifierWatcherProcess::ready() {
    return waitFor([&] { return child.standardOutput().starts_with("ready\n"); }, 10s);
}

std::vector<FakeStatusNotifierWatcherProcess::Registration> FakeStatusNotifierWatcherProcess::registrations() const {
    std::vector<Registration> registrations;
    for (const auto& line : linesOf(readFile(logPath))) {
        const auto space = line.find(' ');
        if (space == std::string::npos) continue;
        registrations.push_back({line.substr(0, space), line.substr(space + 1)});
    }
    return registrations;
}

Finished runTrayPanel(const SessionBus& bus, const std::string& root, const std::string& service,
                      std::vector<std::string> command) {
    std::vector<std::string> arguments{kFakeTrayPanelProgram, service};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return runToEnd({.arguments = std::move(arguments), .environment = onBus(bus, root), .passAsFd3 = -1}, 15s);
}

}  // namespace tvl::e2e
