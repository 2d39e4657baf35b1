#pragma once

#include <cstddef>

namespace tvl {

// The object our extension module publishes inside Thunar, Nemo and Caja, on
// the file manager's own connection: the same window list as
// OpenWindowsWithLocations, and the key of the window in front.
inline constexpr const char* kExtensionWindowsPath = "/io/github/tovelin/Tovelin/FileManagerWindows";
inline constexpr const char* kExtensionWindowsInterface = "io.github.tovelin.Tovelin.FileManagerWindows1";
inline constexpr const char* kExtensionFrontWindowProperty = "FrontWindow";
// PresentFolder(s uri, s activation_token) -> (b presented): brings forward
// the window already showing the folder; false when none does.
inline constexpr const char* kExtensionPresentFolder = "PresentFolder";

// The extension keys its windows with short object paths; a longer key is not its own.
inline constexpr std::size_t kMaxFrontWindowKeyBytes = 512;

}  // namespace tvl
