#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tvl {

// One file-manager window as the file manager lists it. Locations are
// normalised by the caller, so one folder always has one spelling.
struct FileManagerWindow {
    std::string id;
    std::vector<std::string> locations;

    friend bool operator==(const FileManagerWindow&, const FileManagerWindow&) = default;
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
    std::optional<std::string> front(const std::vector<FileManagerWindow>& windows,
                                     const std::optional<std::string>& shown);

    // The answer of the last call to front(), unchanged.
    const std::optional<std::string>& lastFront() const { return answer; }

private:
    std::optional<std::string> firstChange(const std::vector<FileManagerWindow>& windows) const;

    // Nothing counts as a change on the first look.
    bool looked = false;
    std::vector<FileManagerWindow> previous;
    std::optional<std::string> answer;
};

}  // namespace tvl
