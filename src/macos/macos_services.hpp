#pragma once

#include <string>
#include <vector>

#include "posix/posix_process.hpp"
#include "platform/preferred_languages.hpp"
#include "platform/workspace.hpp"

namespace tvl {

class MacProcess final : public PosixProcess {
public:
    using PosixProcess::PosixProcess;
    std::vector<std::string> applicationSupportDirectories() const override;
};

class MacWorkspace final : public Workspace {
public:
    // macOS brings the opened window forward itself: the token is always empty here.
    void openFolderLocation(const std::string& folderPath, const ActivationToken& token) override;
    // Finder is not activated, and says when it has the folder.
    bool openFolderLocationBehind(const std::string& folderPath, const ActivationToken& token, Work opened) override;
    void bringFileManagerForward() override;
    // Opening a folder already gives a new Finder window.
    void openNewWindow(const std::string& folderPath, const ActivationToken& token) override;
    void discardToken(const ActivationToken&) override {}
};

class MacPreferredLanguages final : public PreferredLanguages {
public:
    std::vector<std::string> preferredLanguages() const override;
};

}  // namespace tvl
