#include "linux/file_manager/front_file_manager_window.hpp"

#include <unordered_set>

namespace tvl {

std::optional<std::string> frontFileManagerWindow(const X11WindowStack& desktop, std::string_view owner,
                                                  const std::vector<FileManagerWindow>& listed) {
    // A set, so that a long stacking list against a long reply stays linear.
    std::unordered_set<std::string_view> keys;
    for (const auto& window : listed) {
        if (!window.locations.empty()) keys.insert(window.id);
    }
    const auto counts = [&](const X11ClientWindow& window) {
        return !owner.empty() && !window.hidden && window.busName == owner && !window.objectPath.empty() &&
               keys.contains(window.objectPath);
    };
    if (desktop.active && counts(*desktop.active)) return desktop.active->objectPath;
    // Bottom to top: the first found from the end is the topmost.
    for (auto window = desktop.stacking.rbegin(); window != desktop.stacking.rend(); ++window) {
        if (counts(*window)) return window->objectPath;
    }
    return std::nullopt;
}

bool frontMayBeFileManagers(const std::optional<X11ActiveWindowProcess>& front,
                            std::optional<std::uint32_t> fileManagerProcess) {
    if (!front) return true;
    if (!front->hasActiveWindow) return false;
    return !front->pid || !fileManagerProcess || *front->pid == *fileManagerProcess;
}

}  // namespace tvl
