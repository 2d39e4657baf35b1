#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace tvl::test {

// What the fake peers (file manager, notification server) share: one event
// line on standard output for the test to wait on, and records appended whole.

inline void say(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// One write of the whole line, so a test reading the file meanwhile never sees half of it.
inline void appendLine(const std::string& path, const std::string& line) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string text = line + "\n";
    const auto written = ::write(fd, text.data(), text.size());
    static_cast<void>(written);
    ::close(fd);
}

}  // namespace tvl::test
