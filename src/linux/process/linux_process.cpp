/*
 * Turns the environment's value and the home directory into the one directory for application
 * data.
 */
#include "linux/process/linux_process.hpp"

#include "platform/file_location.hpp"

namespace tvl {

std::string xdgDataHome(const std::optional<std::string>& xdgDataHomeValue, const std::string& home) {
    // The empty check must precede front(), which needs at least one character.
    if (xdgDataHomeValue && !xdgDataHomeValue->empty() && xdgDataHomeValue->front() == '/') return *xdgDataHomeValue;
    return appendingPathComponent(appendingPathComponent(home, ".local"), "share");
}

std::vector<std::string> LinuxProcess::applicationSupportDirectories() const {
    return {xdgDataHome(environmentValue("XDG_DATA_HOME"), homeDirectory())};
}

}  // namespace tvl
