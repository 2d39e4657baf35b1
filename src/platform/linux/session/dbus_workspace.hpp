#pragma once

#include <string>

#include "platform/linux/session/glib_ref.hpp"
#include "platform/linux/shown_folders.hpp"
#include "platform/workspace.hpp"

namespace tvl {

// Shows folders through the file manager's org.freedesktop.FileManager1
// ShowFolders on the session bus (D-Bus activation starts it when needed),
// else through the default handler for the folder's URI. Never blocks: the
// outcome arrives later on the calling thread's main context and is dropped.
// Notes each folder it shows and, once the file manager has taken it, the
// file manager's windows at that moment.
class DbusWorkspace final : public Workspace {
public:
    explicit DbusWorkspace(ShownFolders& shown);
    ~DbusWorkspace() override;
    DbusWorkspace(const DbusWorkspace&) = delete;
    DbusWorkspace& operator=(const DbusWorkspace&) = delete;

    void openFolderLocation(const std::string& folderPath) override;

private:
    ShownFolders& shown;
    // Cancelled when the workspace goes, so that no answer arriving later
    // writes to the shown folders.
    GlibRef<GCancellable> whileAlive;
};

}  // namespace tvl
