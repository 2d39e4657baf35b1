#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tvl {

// How a file manager opens a new window when asked for one.
enum class NewWindowWay {
    // Its application's "new-window" action, else the folder opened through it.
    applicationAction,
    // ShowFolders, which opens a new window every time in it.
    showFolders,
    // Its own command line, started directly.
    commandLine,
};

// How its command line takes the folder: as a file URI, or as a path after
// "--"; either way it can never be read as an option.
enum class FolderArgument { uri, pathAfterOptions };

// What we know of one file manager, as measured on each: the names that
// identify it, and the best way it offers of showing a folder and of opening a
// new window.
struct KnownFileManager {
    // Its application id, the well-known name its connection owns beside
    // org.freedesktop.FileManager1; empty when it has none. When
    // `applicationNameIsPrefix`, the name is this followed by its process id.
    std::string_view applicationName{};
    bool applicationNameIsPrefix = false;
    // Its desktop files, as the user's default folder handler.
    std::array<std::string_view, 3> desktopIds{};
    // org.freedesktop.Application.Open brings forward the window already on
    // the folder (elsewhere it adds a window, or is not supported).
    bool opensThroughApplication = false;
    // Our extension can be loaded into it, with its PresentFolder.
    bool takesOurExtension = false;
    NewWindowWay newWindow = NewWindowWay::applicationAction;
    std::string_view program{};
    std::string_view newWindowOption{};
    FolderArgument folderArgument = FolderArgument::uri;
};

// Identified by a well-known name its connection owns; null when unknown.
const KnownFileManager* fileManagerWithApplicationName(std::string_view name);
// Identified by its desktop file id ("thunar.desktop"); null when unknown.
const KnownFileManager* fileManagerWithDesktopId(std::string_view desktopId);
// One that is none of them: its application interface where its object
// exists, our extension where it may be loaded, its "new-window" action.
const KnownFileManager& unknownFileManager();

// The command line that opens a new window on the folder (`uri`, or `path`
// for a file manager that takes a path), for one whose way is commandLine.
std::vector<std::string> newWindowCommand(const KnownFileManager& fileManager, const std::string& uri,
                                          const std::string& path);

}  // namespace tvl
