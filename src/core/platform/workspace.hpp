#pragma once

#include <string>

#include "platform/activation_token.hpp"
#include "platform/dispatch.hpp"

namespace tvl {

class Workspace {
public:
    virtual ~Workspace() = default;
    // Shows the folder in a file-manager window, with the trigger's token so
    // that the window comes to the front; returns at once, the outcome unreported.
    virtual void openFolderLocation(const std::string& folderPath, const ActivationToken& token) = 0;
    // As openFolderLocation, but the window opens behind the program, which
    // stays in front, and `opened` runs on the main queue once the file
    // manager has taken the request (or failed it). False, with nothing
    // opened, where the platform cannot tell when that is.
    virtual bool openFolderLocationBehind(const std::string&, const ActivationToken&, Work) { return false; }
    // Brings the file manager to the front, once a window it opened behind may come forward.
    virtual void bringFileManagerForward() {}
    // A new file-manager window, made the file manager's own way where it has
    // one (which may put it on its own home folder), else `folderPath` shown.
    virtual void openNewWindow(const std::string& folderPath, const ActivationToken& token) = 0;
    // The trigger that brought `token` opens nothing (it was dropped): the
    // desktop stops showing that something is starting. Every token ends
    // here or with a folder.
    virtual void discardToken(const ActivationToken& token) = 0;
};

}  // namespace tvl
