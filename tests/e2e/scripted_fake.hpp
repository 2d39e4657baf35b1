#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "e2e/child_process.hpp"
#include "e2e/session_bus.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {

// One of our fake peers (tests/support/fake_*.cpp) on a private bus, started
// as `program CONTROL_FILE RECORD_FILE`: it reads the control file again on
// every call, appends one line per event to the record file, and says
// "ready" on standard output once it owns its name.
class ScriptedFake {
public:
    // `home`, when given, is its home folder, so that it shares the program's.
    ScriptedFake(const char* program, const SessionBus& bus, const std::string& control, const std::string& home = "");

    // Waits until it owns its name.
    bool ready();
    // Replaces the whole control text at once: the fake never reads half of it.
    void control(const std::string& text);
    std::string controlText() const;

    std::vector<std::string> records() const;
    // How many lines of standard output read exactly `line`.
    std::size_t said(const std::string& line) const;

    ChildProcess& process() { return child; }

private:
    test::TemporaryDirectory folder;
    std::string controlPath;
    std::string recordPath;
    ChildProcess child;
};

}  // namespace tvl::e2e
