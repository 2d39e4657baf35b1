#pragma once

#include <memory>
#include <string>

#include "linux/session/session.hpp"

namespace tvl {

// For the diagnostic modes, which end the process inside the launch callback:
// a plain loop, no bus, no GLib.
std::unique_ptr<Session> makeLocalSession();

}  // namespace tvl
