#include "platform/linux/front_location_tracker.hpp"

#include <algorithm>

namespace tvl {

namespace {

bool isOpen(const std::vector<FileManagerWindow>& windows, const std::string& location) {
    return std::ranges::any_of(windows, [&](const FileManagerWindow& window) {
        return std::ranges::find(window.locations, location) != window.locations.end();
    });
}

std::optional<std::string> newestWindowsFirstLocation(const std::vector<FileManagerWindow>& windows) {
    for (const auto& window : windows) {
        if (!window.locations.empty()) return window.locations.front();
    }
    return std::nullopt;
}

std::optional<std::string> firstLocationOf(const std::vector<FileManagerWindow>& windows, const std::string& id) {
    const auto window = std::ranges::find(windows, id, &FileManagerWindow::id);
    if (window == windows.end() || window->locations.empty()) return std::nullopt;
    return window->locations.front();
}

}  // namespace

FrontLocationTracker::Look::Look(std::vector<FileManagerWindow> listed) : windows{std::move(listed)} {
    for (const auto& window : windows) {
        for (const auto& location : window.locations) pairs.emplace_back(window.id, location);
    }
    std::ranges::sort(pairs);
}

bool FrontLocationTracker::Look::shows(const std::string& window, const std::string& location) const {
    return std::ranges::binary_search(pairs, std::pair<std::string_view, std::string_view>{window, location});
}

std::optional<std::string> FrontLocationTracker::firstChange(const Look& before,
                                                             const std::vector<FileManagerWindow>& windows) {
    for (const auto& window : windows) {
        for (const auto& location : window.locations) {
            // Window by window: navigating to a folder that another window
            // also shows is still a change.
            if (!before.shows(window.id, location)) return location;
        }
    }
    return std::nullopt;
}

std::optional<std::string> FrontLocationTracker::front(std::vector<FileManagerWindow> windows,
                                                       std::optional<ShownLocation> shown,
                                                       const std::optional<std::string>& frontWindow) {
    if (shown && shown->windowsAfter) previous.emplace(std::move(*shown->windowsAfter));
    // In order of precedence: the window the desktop has in front, what
    // changed since the last look (or since the show), the folder just shown,
    // the answer before, the newest window.
    auto chosen = frontWindow ? firstLocationOf(windows, *frontWindow) : std::nullopt;
    if (!chosen && previous) chosen = firstChange(*previous, windows);
    if (!chosen && shown && isOpen(windows, shown->location)) chosen = std::move(shown->location);
    if (!chosen && answer && isOpen(windows, *answer)) chosen = answer;
    if (!chosen) chosen = newestWindowsFirstLocation(windows);
    previous.emplace(std::move(windows));
    answer = chosen;
    return chosen;
}

}  // namespace tvl
