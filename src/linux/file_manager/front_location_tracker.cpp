/*
 * Picks the location most likely in front by comparing this call's window list with the one kept
 * from before. front() first tries the window named by the desktop, if it is listed, then the
 * whole list, and guess() goes through its candidates until one holds. A call replaces both the
 * kept list and the answer, so the result depends on the calls made earlier.
 */
#include "linux/file_manager/front_location_tracker.hpp"

#include <algorithm>

namespace tvl {

namespace {

bool isOpen(std::span<const FileManagerWindow> windows, const std::string& location) {
    return std::ranges::any_of(windows, [&](const FileManagerWindow& window) {
        return std::ranges::find(window.locations, location) != window.locations.end();
    });
}

std::optional<std::string> newestWindowsFirstLocation(std::span<const FileManagerWindow> windows) {
    for (const auto& window : windows) {
        if (!window.locations.empty()) return window.locations.front();
    }
    return std::nullopt;
}

}  // namespace

// The pairs are views into the member `windows`, so they are built from it and not from the
// parameter, which has been moved from.
FrontLocationTracker::Look::Look(std::vector<FileManagerWindow> listed) : windows{std::move(listed)} {
    for (const auto& window : windows) {
        for (const auto& location : window.locations) pairs.emplace_back(window.id, location);
    }
    // shows() does a binary search and needs this order: by window id, then by location.
    std::ranges::sort(pairs);
}

bool FrontLocationTracker::Look::shows(const std::string& window, const std::string& location) const {
    return std::ranges::binary_search(pairs, std::pair<std::string_view, std::string_view>{window, location});
}

std::optional<std::string> FrontLocationTracker::firstChange(const Look& before,
                                                             std::span<const FileManagerWindow> windows) {
    for (const auto& window : windows) {
        for (const auto& location : window.locations) {
            // Window by window: navigating to a folder that another window
            // also shows is still a change.
            if (!before.shows(window.id, location)) return location;
        }
    }
    return std::nullopt;
}

std::optional<std::string> FrontLocationTracker::guess(std::span<const FileManagerWindow> windows,
                                                       const std::optional<ShownLocation>& shown) const {
    // What changed since the last look (or since the show), the folder just
    // shown, the answer before, the newest window.
    auto chosen = previous ? firstChange(*previous, windows) : std::nullopt;
    if (!chosen && shown && isOpen(windows, shown->location)) chosen = shown->location;
    if (!chosen && answer && isOpen(windows, *answer)) chosen = answer;
    if (!chosen) chosen = newestWindowsFirstLocation(windows);
    return chosen;
}

std::optional<std::string> FrontLocationTracker::front(std::vector<FileManagerWindow> windows,
                                                       std::optional<ShownLocation> shown,
                                                       const std::optional<std::string>& frontWindow, Tabs tabs) {
    // Replaces the last look before any guess is made, so the show itself does not count as a
    // change. Only windowsAfter is moved from; guess() still needs shown->location.
    if (shown && shown->windowsAfter) previous.emplace(std::move(*shown->windowsAfter));
    std::optional<std::string> chosen;
    if (frontWindow) {
        const auto window = std::ranges::find(windows, *frontWindow, &FileManagerWindow::id);
        if (window != windows.end() && tabs == Tabs::shownFirst && !window->locations.empty()) {
            chosen = window->locations.front();
        } else if (window != windows.end()) {
            // Only this window's locations compete here. If it held a and b at the last look and
            // now holds a and c, the answer is c.
            chosen = guess({&*window, 1}, shown);
        }
    }
    // Reached when no front window was given, when it is not in the list, or when it has no
    // locations.
    if (!chosen) chosen = guess(windows, shown);
    // Has to follow the guesses, which compare against the former look and read `windows`.
    previous.emplace(std::move(windows));
    answer = chosen;
    return chosen;
}

}  // namespace tvl
