#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/linux/session.hpp"

namespace tvl {

// Loads the GLib session module, found beside the program or where it was
// installed; none when it cannot be loaded.
std::unique_ptr<Session> loadGlibSession(const std::vector<std::string>& arguments, ShownFolders& shown);

}  // namespace tvl
