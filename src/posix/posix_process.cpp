#include "posix/posix_process.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "posix/uuid.hpp"

namespace tvl {

PosixProcess::PosixProcess(int argc, char** argv) : argumentList(argv, argv + argc) {}

std::string PosixProcess::homeDirectory() const {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] != '\0') return home;
    if (const passwd* entry = ::getpwuid(::getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return "/";
}

std::optional<std::string> PosixProcess::environmentValue(const std::string& name) const {
    const char* value = std::getenv(name.c_str());
    if (value == nullptr) return std::nullopt;
    return std::string{value};
}

std::vector<std::string> PosixProcess::arguments() const { return argumentList; }

void PosixProcess::writeLine(const std::string& text) {
    const std::string line = text + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

void PosixProcess::exit(int status) {
    std::fflush(stdout);
    // At once: no static destructors racing the event loop's worker threads.
    std::_Exit(status);
}

std::string PosixProcess::uuidString() { return randomUuidString(); }

}  // namespace tvl
