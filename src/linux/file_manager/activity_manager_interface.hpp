#pragma once

#include <cstddef>

namespace tvl {

// KDE's activity manager (kactivitymanagerd): the resource, a URI, that is in
// front, of whichever KDE program shows it; "" when another program's window is.
inline constexpr const char* kActivityManagerName = "org.kde.ActivityManager";
inline constexpr const char* kActivityManagerResourcesPath = "/SLC";
inline constexpr const char* kActivityManagerResourcesInterface = "org.kde.ActivityManager.SLC";

// Far longer than any folder's URI: a longer one is not read.
inline constexpr std::size_t kMaxFocusedResourceBytes = 4096;

}  // namespace tvl
