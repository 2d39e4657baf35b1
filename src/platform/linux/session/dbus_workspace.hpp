#pragma once

#include <string>

#include "platform/linux/shown_folders.hpp"
#include "platform/workspace.hpp"

namespace tvl {

// Shows folders through the file manager's org.freedesktop.FileManager1
// ShowFolders on the session bus (D-Bus activation starts it when needed),
// else through the default handler for the folder's URI. Never blocks: the
// outcome arrives later on the calling thread's main context and is dropped.
class DbusWorkspace final : public Workspace {
public:
    explicit DbusWorkspace(ShownFolders& shown);

    void openFolderLocation(const std::string& folderPath) override;

private:
    ShownFolders& shown;
};

}  // namespace tvl
