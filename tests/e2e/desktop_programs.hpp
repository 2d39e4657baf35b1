#pragma once

#include <memory>
#include <string>

#include "e2e/bus_client.hpp"
#include "e2e/child_process.hpp"
#include "e2e/environment.hpp"

namespace tvl::e2e {

// Starts Nautilus as a service of its own into `nautilus`; answers whether it
// took the file manager's name on `client`'s bus in time.
bool startNautilus(const Environment& environment, BusClient& client, std::unique_ptr<ChildProcess>& nautilus);

// A plain GTK window titled `title`, maximised, with a text field: the
// program the user is working in. Its script is written into `folder`.
std::unique_ptr<ChildProcess> startOtherProgram(const std::string& folder, const std::string& title,
                                                const Environment& environment);

}  // namespace tvl::e2e
