#pragma once

#include <string>

#include "platform/activation_token.hpp"
#include "platform/file_location.hpp"
#include "platform/file_system.hpp"
#include "platform/workspace.hpp"

namespace tvl {

inline bool isDir(const FileSystem& files, const std::string& path) { return files.isDirectory(path); }

// Not checked beforehand: a folder that cannot be shown goes unnoticed.
inline void openFolder(Workspace& workspace, const std::string& path, const ActivationToken& token) {
    workspace.openFolderLocation(directoryLocation(path), token);
}

}  // namespace tvl
