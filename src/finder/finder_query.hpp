#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/script_service.hpp"

namespace tvl {

struct FinderQueryResult {
    // Trimmed, never empty; never present together with permissionDenied.
    std::optional<std::string> path;
    // The user has not allowed the program to control the file manager.
    bool permissionDenied = false;

    friend bool operator==(const FinderQueryResult&, const FinderQueryResult&) = default;
};

// The script service's error number for a refused automation permission.
inline constexpr std::int64_t kPermissionDeniedErrorNumber = -1743;

// Asks for the front window's folder; answers the empty text when there is none.
inline constexpr std::string_view kFrontFolderScript =
    "tell application \"Finder\"\n"
    "  if (count of windows) is 0 then return \"\"\n"
    "  try\n"
    "    return POSIX path of (target of window 1 as alias)\n"
    "  on error\n"
    "    return \"\"\n"
    "  end try\n"
    "end tell";

// Runs the front-folder script once, blocking the calling thread; safe on any thread.
FinderQueryResult queryFinderFront(ScriptService& scripts);

}  // namespace tvl
