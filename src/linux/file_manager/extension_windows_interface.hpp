#pragma once

#include <cstddef>

#include "linux/file_manager/file_manager_interface.hpp"

namespace tvl {

// What our extension's object (kExtensionWindowsPath) publishes besides the
// same window list as OpenWindowsWithLocations: the key of the window in front.
inline constexpr const char* kExtensionFrontWindowProperty = "FrontWindow";

// The extension keys its windows with short object paths; a longer key is not its own.
inline constexpr std::size_t kMaxFrontWindowKeyBytes = 512;

}  // namespace tvl
