#pragma once

#include <mutex>
#include <optional>
#include <string>

namespace tvl {

// The folder the program most recently asked the file manager to show, as a
// file URI. The file manager raises a window that already shows a folder
// without reporting any change, so the script service counts this folder as
// the front one when it next answers. Written on the main thread, read on any.
class ShownFolders {
public:
    void noteShown(std::string uri) {
        const std::lock_guard lock{mutex};
        pending = std::move(uri);
    }
    // The folder shown since the last call, if any; each one is handed out once.
    std::optional<std::string> takeShown() {
        const std::lock_guard lock{mutex};
        auto shown = std::move(pending);
        pending.reset();
        return shown;
    }

private:
    std::mutex mutex;
    std::optional<std::string> pending;
};

}  // namespace tvl
