#pragma once

#include <chrono>
#include <string>

namespace tvl::e2e {

// Stops every process of this user whose environment holds `entry` (a
// variable naming a folder of the test's own): whatever a bus or a desktop
// started for the test, even what left its process group. SIGTERM, then
// SIGKILL for any still running once `grace` has passed. Never this process.
void stopProcessesWithEnvironmentEntry(const std::string& entry, std::chrono::milliseconds grace);

}  // namespace tvl::e2e
