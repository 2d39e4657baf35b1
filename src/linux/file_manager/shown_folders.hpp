#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "linux/file_manager/front_location_tracker.hpp"

namespace tvl {

// Where the workspace notes each folder it shows and the windows right after.
class ShowRecorder {
public:
    virtual ~ShowRecorder() = default;
    // Answers the number that noteWindowsAfterShow takes for this show.
    virtual std::uint64_t noteShown(std::string uri) = 0;
    virtual void noteWindowsAfterShow(std::uint64_t show, std::vector<FileManagerWindow> windows) = 0;
};

// The folder the program most recently asked the file manager to show, as a
// file URI, and the file manager's windows right after it took it, as it
// spelled them. The file manager raises a window that already shows a folder
// without reporting any change, so the front-folder query counts this folder as
// the front one when it next answers; and what the user did since the show
// counts as a change, even when it came before that answer. Written on the
// main thread, read on any.
class ShownFolders final : public ShowRecorder {
public:
    std::uint64_t noteShown(std::string uri) override {
        const std::lock_guard lock{mutex};
        pending = ShownLocation{.location = std::move(uri), .windowsAfter = std::nullopt};
        return ++shows;
    }
    // Kept only while show `show` is the one still to be handed out: windows
    // read after a later show, or after the folder was handed out, describe
    // another moment.
    void noteWindowsAfterShow(std::uint64_t show, std::vector<FileManagerWindow> windows) override {
        const std::lock_guard lock{mutex};
        if (pending && show == shows) pending->windowsAfter = std::move(windows);
    }
    // Whether a folder shown waits to be handed out.
    bool hasShown() {
        const std::lock_guard lock{mutex};
        return pending.has_value();
    }
    // The folder shown since the last call, if any; each one is handed out once.
    std::optional<ShownLocation> takeShown() {
        const std::lock_guard lock{mutex};
        return std::exchange(pending, std::nullopt);
    }

private:
    std::mutex mutex;
    std::optional<ShownLocation> pending;
    std::uint64_t shows = 0;
};

}  // namespace tvl
