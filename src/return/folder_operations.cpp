#include "app/app_delegate.hpp"
#include "platform/file_location.hpp"

namespace tvl {

bool AppDelegate::isDir(const std::string& path) const { return services.files.isDirectory(path); }

// Not checked beforehand: a folder that cannot be shown goes unnoticed.
void AppDelegate::openFolder(const std::string& path, const ActivationToken& token) {
    services.workspace.openFolderLocation(directoryLocation(path), token);
}

}  // namespace tvl
