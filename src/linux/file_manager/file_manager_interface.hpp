#pragma once

#include <cstddef>

namespace tvl {

// The file manager's D-Bus interface, org.freedesktop.FileManager1, as every
// caller of it speaks it: the front-folder query, and the session's shows and
// its look at the windows right after one.
inline constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
inline constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
inline constexpr const char* kFileManagerInterface = "org.freedesktop.FileManager1";
// a{sas}: each window's object path to the locations it shows, newest window first.
inline constexpr const char* kOpenWindowsProperty = "OpenWindowsWithLocations";

// Our extension's object in Thunar, Nemo and Caja, on the same connection as
// the file manager's org.freedesktop.FileManager1.
inline constexpr const char* kExtensionWindowsPath = "/io/github/tovelin/Tovelin/FileManagerWindows";
inline constexpr const char* kExtensionWindowsInterface = "io.github.tovelin.Tovelin.FileManagerWindows1";
// PresentFolder(s uri, s activation_token) -> (b presented): brings forward
// the window already showing the folder; false when none does.
inline constexpr const char* kExtensionPresentFolder = "PresentFolder";

// Far more than anyone keeps open: a reply with more windows, or more
// locations in all, is hostile or broken, and not worth a tracking pass.
inline constexpr std::size_t kMaxOpenWindows = 1024;
inline constexpr std::size_t kMaxOpenLocations = 8192;

}  // namespace tvl
