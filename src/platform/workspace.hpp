#pragma once

#include <string>

namespace tvl {

class Workspace {
public:
    virtual ~Workspace() = default;
    // Shows the folder in a file-manager window; returns at once, the outcome unreported.
    virtual void openFolderLocation(const std::string& folderPath) = 0;
};

}  // namespace tvl
