#include "e2e/process_sweep.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "e2e/wait.hpp"

namespace tvl::e2e {

namespace {

// An environment is a few kilobytes; the kernel bounds it, and so does this.
constexpr std::size_t kEnvironmentLimit = 1 << 20;

bool environmentHolds(const std::filesystem::path& process, const std::string& entry) {
    std::ifstream in{process / "environ", std::ios::binary};
    std::size_t read = 0;
    for (std::string variable; read < kEnvironmentLimit && std::getline(in, variable, '\0');) {
        if (variable == entry) return true;
        read += variable.size() + 1;
    }
    return false;
}

std::vector<pid_t> processesWith(const std::string& entry) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& process : std::filesystem::directory_iterator{"/proc", error}) {
        const auto name = process.path().filename().string();
        char* end = nullptr;
        const long pid = std::strtol(name.c_str(), &end, 10);
        if (name.empty() || *end != '\0' || pid <= 0 || pid == ::getpid()) continue;
        if (environmentHolds(process.path(), entry)) found.push_back(static_cast<pid_t>(pid));
    }
    return found;
}

}  // namespace

void stopProcessesWithEnvironmentEntry(const std::string& entry, std::chrono::milliseconds grace) {
    for (const pid_t pid : processesWith(entry)) ::kill(pid, SIGTERM);
    // Ended processes leave /proc once their parent reaps them; a zombie's environment reads empty.
    waitFor([&] { return processesWith(entry).empty(); }, grace);
    for (const pid_t pid : processesWith(entry)) ::kill(pid, SIGKILL);
}

}  // namespace tvl::e2e
