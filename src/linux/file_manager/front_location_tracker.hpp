#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tvl {

// One file-manager window as the file manager lists it. Locations are
// normalised by the caller, so one folder always has one spelling.
struct FileManagerWindow {
    std::string id;
    std::vector<std::string> locations;

    friend bool operator==(const FileManagerWindow&, const FileManagerWindow&) = default;
};

// A location the program itself asked the file manager to show.
struct ShownLocation {
    std::string location;
    // The windows as the file manager listed them right after it took the
    // location, newest first, when they could be read: what the user does
    // from then on counts as a change, even before the next look.
    std::optional<std::vector<FileManagerWindow>> windowsAfter;

    friend bool operator==(const ShownLocation&, const ShownLocation&) = default;
};

// Guesses which location is in the front window. The file manager lists its
// windows newest first and says nothing of focus, so the best sign of where
// the user is looking is the location that appeared or changed most recently:
// a new window, a navigation in any window, a new tab. Not thread-safe.
class FrontLocationTracker {
public:
    // `windows` newest first. `shown` is a location the program itself just
    // asked the file manager to show: the file manager raises a window that
    // already shows it without changing anything, so it is the front one
    // when it is open and nothing else has changed. A change does win over
    // it: after a return the user goes on from the folder shown.
    // `frontWindow` is the key of the window the desktop says is in front,
    // where it can tell. The desktop does not say which of that window's tabs
    // is active, so the same guess then picks among that window's locations;
    // a source that lists each window's shown tab first (`tabs`) does say,
    // and its first location is the answer.
    enum class Tabs { unordered, shownFirst };
    std::optional<std::string> front(std::vector<FileManagerWindow> windows, std::optional<ShownLocation> shown,
                                     const std::optional<std::string>& frontWindow = std::nullopt,
                                     Tabs tabs = Tabs::unordered);

    // The answer of the last call to front(), unchanged.
    const std::optional<std::string>& lastFront() const { return answer; }

private:
    // One look's windows, and each of their (window, location) pairs sorted
    // for lookup: a look costs N log N for N locations, where comparing the
    // lists would cost N squared. A window listed twice counts with the
    // locations of both entries.
    class Look {
    public:
        explicit Look(std::vector<FileManagerWindow> windows);
        bool shows(const std::string& window, const std::string& location) const;

    private:
        // Never copied nor grown once the pairs point into it; moving keeps its strings in place.
        std::vector<FileManagerWindow> windows;
        std::vector<std::pair<std::string_view, std::string_view>> pairs;
    };

    static std::optional<std::string> firstChange(const Look& before, std::span<const FileManagerWindow> windows);
    // The guess among `windows`, newest first, in order of precedence.
    std::optional<std::string> guess(std::span<const FileManagerWindow> windows,
                                     const std::optional<ShownLocation>& shown) const;

    // What "changed" is measured against: the last look, or the windows right
    // after a show. Nothing on the first look, when nothing counts as a change.
    std::optional<Look> previous;
    std::optional<std::string> answer;
};

}  // namespace tvl
