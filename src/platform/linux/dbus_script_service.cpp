#include "platform/linux/dbus_script_service.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/linux/dbus/open_windows_reply.hpp"
#include "platform/linux/file_manager/front_file_manager_window.hpp"
#include "platform/linux/file_uri.hpp"

namespace tvl {

namespace {

ScriptRun failed(std::int64_t number) {
    return {.error = ScriptError{ScriptErrorNumber{number}}, .resultText = std::nullopt};
}

ScriptRun answered(std::string text) { return {.error = std::nullopt, .resultText = std::move(text)}; }

std::int64_t errorNumberFor(DbusFailure failure) {
    switch (failure) {
    case DbusFailure::notRunning:
        return kFileManagerNotRunningErrorNumber;
    case DbusFailure::timedOut:
        return kFileManagerTimedOutErrorNumber;
    case DbusFailure::malformed:
        break;
    }
    return kFileManagerNoWindowListErrorNumber;
}

std::int64_t errorNumberFor(const std::string& name) {
    if (name == "org.freedesktop.DBus.Error.AccessDenied") return kPermissionDeniedErrorNumber;
    if (name == "org.freedesktop.DBus.Error.ServiceUnknown" || name == "org.freedesktop.DBus.Error.NameHasNoOwner" ||
        name == "org.freedesktop.DBus.Error.Disconnected") {
        return kFileManagerNotRunningErrorNumber;
    }
    if (name == "org.freedesktop.DBus.Error.NoReply" || name == "org.freedesktop.DBus.Error.Timeout" ||
        name == "org.freedesktop.DBus.Error.TimedOut") {
        return kFileManagerTimedOutErrorNumber;
    }
    return kFileManagerNoWindowListErrorNumber;
}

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

std::string resultTextFor(const std::optional<std::string>& location) {
    return location ? folderTextFor(*location) : "";
}

}  // namespace

class FrontFolderScript final : public Script {
public:
    explicit FrontFolderScript(DbusScriptService& service) : service{service} {}
    ScriptRun executeAndReturnError() override { return service.runFrontFolderQuery(); }

private:
    DbusScriptService& service;
};

DbusScriptService::DbusScriptService(ShownFolders& shown, std::unique_ptr<X11WindowStackReader> windowStack)
    : shown{shown},
      bus{sessionBusAddresses(std::getenv("DBUS_SESSION_BUS_ADDRESS"), std::getenv("XDG_RUNTIME_DIR"))},
      windowStack{std::move(windowStack)} {}

std::unique_ptr<Script> DbusScriptService::scriptWithSource(std::string_view source) {
    if (source != kFrontFolderScript) return nullptr;
    return std::make_unique<FrontFolderScript>(*this);
}

ScriptRun DbusScriptService::runFrontFolderQuery() {
    std::uint64_t ticket = 0;
    {
        const std::lock_guard lock{mutex};
        ticket = ++lastIssued;
    }

    // Whether or not this query looks, the X server's news since the last
    // one is taken in, so that none piles up on its connection.
    if (windowStack) windowStack->catchUp();
    const auto result = bus.call(openWindowsQuery(), std::chrono::milliseconds{kFileManagerCallTimeoutMs});
    if (const auto* failure = std::get_if<DbusFailure>(&result)) return failed(errorNumberFor(*failure));
    const auto& reply = std::get<DbusMessage>(result);
    if (reply.is(DbusMessageType::error)) return failed(errorNumberFor(reply.errorName));
    auto windows = openWindowsFromReply(reply);
    if (!windows) return failed(kFileManagerNoWindowListErrorNumber);
    auto locations = normalised(std::move(*windows));
    // Read outside the lock: overlapping queries wait on the X server, not on
    // each other's replies. With one window there is nothing to choose.
    std::optional<std::string> frontWindow;
    if (windowStack && windowsWithLocations(locations) > 1) {
        // The reply's sender is the unique name that owns the file manager's name: its windows say so.
        if (const auto stack = windowStack->read(reply.sender)) {
            frontWindow = frontFileManagerWindow(*stack, reply.sender, locations);
        }
    }

    const std::lock_guard lock{mutex};
    if (ticket < lastApplied) return answered(resultTextFor(tracker.lastFront()));
    lastApplied = ticket;
    std::optional<ShownLocation> shownLocation;
    if (auto folder = shown.takeShown()) shownLocation = normalised(std::move(*folder));
    return answered(resultTextFor(tracker.front(std::move(locations), std::move(shownLocation), frontWindow)));
}

}  // namespace tvl
