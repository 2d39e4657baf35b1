#include "platform/linux/file_manager/front_folder_query.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/linux/file_manager/open_windows_reply.hpp"
#include "platform/linux/file_manager/file_uri.hpp"
#include "platform/linux/file_manager/front_file_manager_window.hpp"

namespace tvl {

namespace {

const FrontFolderAnswer kNoFolder{.folder = std::nullopt, .refused = false};
const FrontFolderAnswer kRefused{.folder = std::nullopt, .refused = true};

// One spelling per location, so that the tracker compares them as text.
std::vector<FileManagerWindow> normalised(std::vector<FileManagerWindow> windows) {
    for (auto& window : windows) {
        for (auto& location : window.locations) location = normalisedLocation(location);
    }
    return windows;
}

ShownLocation normalised(ShownLocation shown) {
    shown.location = normalisedLocation(shown.location);
    if (shown.windowsAfter) shown.windowsAfter = normalised(std::move(*shown.windowsAfter));
    return shown;
}

std::size_t windowsWithLocations(const std::vector<FileManagerWindow>& windows) {
    return static_cast<std::size_t>(
        std::ranges::count_if(windows, [](const FileManagerWindow& window) { return !window.locations.empty(); }));
}

FrontFolderAnswer answerFor(const std::optional<std::string>& location) {
    if (!location) return kNoFolder;
    return {.folder = folderTextFor(*location), .refused = false};
}

}  // namespace

FrontFolderQuery::FrontFolderQuery(ShownFolders& shown, std::unique_ptr<X11WindowStackReader> windowStack)
    : shown{shown},
      bus{sessionBusAddresses(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"))},
      windowStack{std::move(windowStack)} {}

FrontFolderAnswer FrontFolderQuery::askFrontFolder() {
    std::uint64_t ticket = 0;
    {
        const std::lock_guard lock{mutex};
        ticket = ++lastIssued;
    }

    // Whether or not this query looks, the X server's news since the last
    // one is taken in, so that none piles up on its connection.
    if (windowStack) windowStack->catchUp();
    const auto result = bus.call(openWindowsQuery(), std::chrono::milliseconds{kFileManagerCallTimeoutMs});
    if (std::holds_alternative<DbusFailure>(result)) return kNoFolder;
    const auto& reply = std::get<DbusMessage>(result);
    if (reply.is(DbusMessageType::error)) {
        return reply.errorName == dbusErrorName(DbusError::accessDenied) ? kRefused : kNoFolder;
    }
    {
        const std::lock_guard lock{mutex};
        if (ticket > lastApplied && lastReply && lastReply->isRepeatedBy(reply) && !shown.hasShown()) {
            lastApplied = ticket;
            return answerFor(tracker.lastFront());
        }
    }
    auto windows = openWindowsFromReply(reply);
    if (!windows) return kNoFolder;
    auto locations = normalised(std::move(*windows));
    // Read outside the lock: overlapping queries wait on the X server, not on
    // each other's replies. With one window there is nothing to choose.
    std::optional<std::string> frontWindow;
    const bool consultsWindowStack = windowStack && windowsWithLocations(locations) > 1;
    if (consultsWindowStack) {
        // The reply's sender is the unique name that owns the file manager's name: its windows say so.
        if (const auto stack = windowStack->read(reply.sender)) {
            frontWindow = frontFileManagerWindow(*stack, reply.sender, locations);
        }
    }

    const std::lock_guard lock{mutex};
    if (ticket < lastApplied) return answerFor(tracker.lastFront());
    lastApplied = ticket;
    lastReply = AppliedReply{.sender = reply.sender,
                             .signature = reply.signature,
                             .bigEndian = reply.bigEndian,
                             .body = reply.body,
                             .consultedWindowStack = consultsWindowStack};
    std::optional<ShownLocation> shownLocation;
    if (auto folder = shown.takeShown()) shownLocation = normalised(std::move(*folder));
    return answerFor(tracker.front(std::move(locations), std::move(shownLocation), frontWindow));
}

}  // namespace tvl
