#include "platform/linux/front_location_tracker.hpp"

#include <algorithm>

namespace tvl {

namespace {

bool contains(const std::vector<std::string>& locations, const std::string& location) {
    return std::ranges::find(locations, location) != locations.end();
}

bool isOpen(const std::vector<FileManagerWindow>& windows, const std::string& location) {
    return std::ranges::any_of(windows, [&](const FileManagerWindow& window) {
        return contains(window.locations, location);
    });
}

std::optional<std::string> newestWindowsFirstLocation(const std::vector<FileManagerWindow>& windows) {
    for (const auto& window : windows) {
        if (!window.locations.empty()) return window.locations.front();
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> FrontLocationTracker::firstChange(const std::vector<FileManagerWindow>& windows) const {
    static const std::vector<std::string> none;
    for (const auto& window : windows) {
        const auto before = std::ranges::find(previous, window.id, &FileManagerWindow::id);
        // Compared window by window: navigating to a folder that another
        // window also shows is still a change.
        const auto& known = before == previous.end() ? none : before->locations;
        for (const auto& location : window.locations) {
            if (!contains(known, location)) return location;
        }
    }
    return std::nullopt;
}

std::optional<std::string> FrontLocationTracker::front(const std::vector<FileManagerWindow>& windows,
                                                       const std::optional<std::string>& shown) {
    // In order of precedence: what changed since the last look, the folder
    // just shown, the answer before, the newest window.
    auto chosen = looked ? firstChange(windows) : std::nullopt;
    if (!chosen && shown && isOpen(windows, *shown)) chosen = shown;
    if (!chosen && answer && isOpen(windows, *answer)) chosen = answer;
    if (!chosen) chosen = newestWindowsFirstLocation(windows);
    looked = true;
    previous = windows;
    answer = chosen;
    return chosen;
}

}  // namespace tvl
