#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "e2e/child_process.hpp"
#include "e2e/scripted_fake.hpp"
#include "e2e/session_bus.hpp"

namespace tvl::e2e {

// The fake file manager (tests/fakes/fake_file_manager.cpp) on a private
// bus, scripted through its control file and observed through its records.
class FakeFileManagerProcess {
public:
    // Starts with no window; `control` may be changed at any time. Its new
    // windows show `home`, when given: the user's home, as the program's.
    explicit FakeFileManagerProcess(const SessionBus& bus, const std::string& control = "",
                                    const std::string& home = "");

    // Waits until it owns org.freedesktop.FileManager1.
    bool ready() { return fake.ready(); }
    // Replaces the whole control text at once: the fake never reads half of it.
    void control(const std::string& text) { fake.control(text); }
    std::string controlText() const { return fake.controlText(); }

    // Every URI it was asked to show, in order.
    std::vector<std::string> shownUris() const { return fake.records(); }
    // How many property queries it has received.
    std::size_t propertyQueries() const { return fake.said("get"); }
    // How many changes it has announced.
    std::size_t announced() const { return fake.said("emitted"); }
    // How many property queries it received before now: every one sent
    // before the call, and none after.
    std::size_t propertyQueriesSoFar(const std::string& busAddress);

    ChildProcess& process() { return fake.process(); }

private:
    ScriptedFake fake;
};

// A control line for one window showing local folders, by path.
std::string windowLine(const std::string& id, const std::vector<std::string>& folders);
// A control line for a window the user opens once the fake has answered
// `queries` property queries since it last showed a folder.
std::string windowOpenedAfterShow(std::size_t queries, const std::string& id, const std::vector<std::string>& folders);

}  // namespace tvl::e2e
