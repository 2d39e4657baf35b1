/*
 * Holds a fixed table of file managers and looks entries up by bus name or by desktop file id.
 * Both lookups scan the table in order and return a pointer into it, or null when nothing matches,
 * so a result stays valid for the whole run and is not the caller's to free. The fallback entry is
 * kept outside the table, so neither lookup returns it. For an entry whose new window is opened by
 * command line, newWindowCommand turns its program, option and folder form into an argument list.
 */
#include "glib_session/showing/known_file_managers.hpp"

#include <algorithm>

namespace tvl {

namespace {

// Measured on Debian 12: Nautilus 43, Thunar 4.18, Nemo 5.6, Caja 1.26,
// Dolphin 22.12, PCManFM 1.3. Nemo and Caja accept Open but add a window each
// time; Thunar refuses it; Dolphin's application object is not where its name
// puts it; none but Nautilus has a "new-window" action; PCManFM has no D-Bus.
constexpr std::array kKnownFileManagers{
    KnownFileManager{.applicationName = "org.gnome.Nautilus",
                     .desktopIds = {"org.gnome.Nautilus.desktop", "nautilus.desktop"},
                     .opensThroughApplication = true,
                     .newWindow = NewWindowWay::applicationAction},
    KnownFileManager{.applicationName = "org.xfce.Thunar",
                     .desktopIds = {"thunar.desktop", "org.xfce.thunar.desktop", "Thunar.desktop"},
                     .takesOurExtension = true,
                     .newWindow = NewWindowWay::showFolders},
    KnownFileManager{.applicationName = "org.Nemo",
                     .desktopIds = {"nemo.desktop"},
                     .takesOurExtension = true,
                     .newWindow = NewWindowWay::showFolders},
    KnownFileManager{.applicationName = "org.mate.Caja",
                     .desktopIds = {"caja-folder-handler.desktop", "caja.desktop", "caja-browser.desktop"},
                     .takesOurExtension = true,
                     .newWindow = NewWindowWay::showFolders},
    KnownFileManager{.applicationName = "org.kde.dolphin-",
                     .applicationNameIsPrefix = true,
                     .desktopIds = {"org.kde.dolphin.desktop"},
                     .newWindow = NewWindowWay::commandLine,
                     .program = "dolphin",
                     .newWindowOption = "--new-window",
                     .folderArgument = FolderArgument::uri},
    KnownFileManager{.desktopIds = {"pcmanfm.desktop"},
                     .newWindow = NewWindowWay::commandLine,
                     .program = "pcmanfm",
                     .newWindowOption = "--new-win",
                     .folderArgument = FolderArgument::pathAfterOptions},
    // Its ShowFolders adds a window every time; its application object is not where its name puts it.
    KnownFileManager{.desktopIds = {"pcmanfm-qt.desktop"}, .newWindow = NewWindowWay::showFolders},
};

// Has no program or option, so newWindowCommand must not be called with it: the list would start
// with two empty strings.
constexpr KnownFileManager kUnknownFileManager{
    .opensThroughApplication = true, .takesOurExtension = true, .newWindow = NewWindowWay::applicationAction};

bool hasApplicationName(const KnownFileManager& fileManager, std::string_view name) {
    // An entry without an application name matches nothing here, not even an empty `name`.
    if (fileManager.applicationName.empty()) return false;
    if (!fileManager.applicationNameIsPrefix) return name == fileManager.applicationName;
    // Something must follow the prefix: "org.kde.dolphin-4242" matches, the bare
    // "org.kde.dolphin-" does not.
    return name.size() > fileManager.applicationName.size() && name.starts_with(fileManager.applicationName);
}

}  // namespace

const KnownFileManager* fileManagerWithApplicationName(std::string_view name) {
    const auto* found = std::ranges::find_if(
        kKnownFileManagers, [name](const KnownFileManager& known) { return hasApplicationName(known, name); });
    return found != kKnownFileManagers.end() ? found : nullptr;
}

const KnownFileManager* fileManagerWithDesktopId(std::string_view desktopId) {
    // Entries with fewer than three ids leave empty views in the array, so an empty id would
    // otherwise match the first of them, Nautilus with its two.
    if (desktopId.empty()) return nullptr;
    const auto* found = std::ranges::find_if(kKnownFileManagers, [desktopId](const KnownFileManager& known) {
        return std::ranges::find(known.desktopIds, desktopId) != known.desktopIds.end();
    });
    return found != kKnownFileManagers.end() ? found : nullptr;
}

const KnownFileManager& unknownFileManager() { return kUnknownFileManager; }

std::vector<std::string> newWindowCommand(const KnownFileManager& fileManager, const std::string& uri,
                                          const std::string& path) {
    std::vector<std::string> command{std::string{fileManager.program}, std::string{fileManager.newWindowOption}};
    if (fileManager.folderArgument == FolderArgument::uri) {
        command.push_back(uri);
    } else {
        command.emplace_back("--");
        command.push_back(path);
    }
    return command;
}

}  // namespace tvl
