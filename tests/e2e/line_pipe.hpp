#pragma once

#include <chrono>
#include <string>

namespace tvl::e2e {

// A pipe through which a child reports one line once it is ready, such as
// dbus-daemon's address or Xvfb's display number.
class LinePipe {
public:
    LinePipe();
    ~LinePipe();
    LinePipe(const LinePipe&) = delete;
    LinePipe& operator=(const LinePipe&) = delete;

    // The end to hand to the child; close it here once the child has it.
    int writeEnd() const { return fds[1]; }
    void closeWriteEnd();
    // The first line, without its line feed; empty on a time-out or end of file.
    std::string readLine(std::chrono::milliseconds timeout);

private:
    int fds[2] = {-1, -1};
};

}  // namespace tvl::e2e
