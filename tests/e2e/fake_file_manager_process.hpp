#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "e2e/child_process.hpp"
#include "e2e/session_bus.hpp"
#include "support/temporary_directory.hpp"

namespace tvl::e2e {

// The fake file manager (tests/support/fake_file_manager.cpp) on a private
// bus, scripted through its control file and observed through its records.
class FakeFileManagerProcess {
public:
    // Starts with no window; `control` may be changed at any time.
    explicit FakeFileManagerProcess(const SessionBus& bus, const std::string& control = "");

    // Waits until it owns org.freedesktop.FileManager1.
    bool ready();
    // Replaces the whole control text at once: the fake never reads half of it.
    void control(const std::string& text);
    std::string controlText() const;

    // Every URI it was asked to show, in order.
    std::vector<std::string> shownUris() const;
    // How many property queries it has received.
    std::size_t propertyQueries() const;

    ChildProcess& process() { return child; }

private:
    test::TemporaryDirectory folder;
    std::string controlPath;
    std::string shownPath;
    ChildProcess child;
};

// A control line for one window showing local folders, by path.
std::string windowLine(const std::string& id, const std::vector<std::string>& folders);

}  // namespace tvl::e2e
