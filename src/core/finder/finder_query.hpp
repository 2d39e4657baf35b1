#pragma once

#include <optional>
#include <string>

#include "platform/front_folder.hpp"

namespace tvl {

struct FinderQueryResult {
    // Trimmed, never empty; never present together with permissionDenied.
    std::optional<std::string> path;
    // The user has not allowed the program to control the file manager.
    bool permissionDenied = false;

    friend bool operator==(const FinderQueryResult&, const FinderQueryResult&) = default;
};

// What the file manager's answer says, trimmed.
FinderQueryResult finderQueryResultFrom(const FrontFolderAnswer& answer);

// Asks the file manager once, blocking the calling thread; safe on any thread.
FinderQueryResult queryFinderFrontPathDetailed(FrontFolderService& fileManager);

}  // namespace tvl
