#pragma once

#include <memory>
#include <string>
#include <vector>

#include "linux/file_manager/front_folder_query.hpp"
#include "linux/process/linux_process.hpp"
#include "linux/process/locale_languages.hpp"
#include "linux/session/session.hpp"
#include "linux/file_manager/shown_folders.hpp"
#include "platform/platform.hpp"
#include "posix/posix_file_system.hpp"
#include "posix/system_clock.hpp"

namespace tvl {

// Every Linux service, owned here for the whole process.
class LinuxPlatform final : public Platform {
public:
    LinuxPlatform(int argc, char** argv, LaunchNeeds needs);
    ~LinuxPlatform() override;
    LinuxPlatform(const LinuxPlatform&) = delete;
    LinuxPlatform& operator=(const LinuxPlatform&) = delete;

    // False when the desktop session could not be loaded.
    bool ready() const { return session != nullptr; }
    // When not ready: each place the module was looked for, and why it failed there.
    const std::vector<std::string>& sessionFailures() const { return sessionLoadFailures; }

    Application& application() override;
    Services services() override;

private:
    PosixFileSystem files;
    LinuxProcess process;
    // Shared by the workspace, which notes each folder it shows, and the
    // front-folder query, which counts that folder as the front one.
    ShownFolders shownFolders;
    FrontFolderQuery frontFolder{shownFolders, X11WindowStackReader::forThisSession()};
    LocaleLanguages languages;
    SystemClock clock;
    std::unique_ptr<Session> session;
    std::vector<std::string> sessionLoadFailures;
};

}  // namespace tvl
