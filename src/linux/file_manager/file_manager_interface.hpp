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

// Far more than anyone keeps open: a reply with more windows, or more
// locations in all, is hostile or broken, and not worth a tracking pass.
inline constexpr std::size_t kMaxOpenWindows = 1024;
inline constexpr std::size_t kMaxOpenLocations = 8192;

}  // namespace tvl
