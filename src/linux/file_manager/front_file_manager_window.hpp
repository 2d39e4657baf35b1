#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linux/file_manager/front_location_tracker.hpp"

namespace tvl {

// A top-level window as the X server describes it. GTK names each window of
// an application on the bus in two properties; a window without them (of
// another toolkit, or a dialog) has them empty.
struct X11ClientWindow {
    std::uint32_t id = 0;
    // _GTK_UNIQUE_BUS_NAME: the bus connection of the application that owns the window.
    std::string busName;
    // _GTK_WINDOW_OBJECT_PATH: the window's object path, the file manager's key for it.
    std::string objectPath;
    // Minimised (_NET_WM_STATE_HIDDEN): not in front of anything.
    bool hidden = false;

    friend bool operator==(const X11ClientWindow&, const X11ClientWindow&) = default;
};

// What the window manager says of the windows: the focused one
// (_NET_ACTIVE_WINDOW) and the stacking order (_NET_CLIENT_LIST_STACKING),
// bottom to top. Either may be missing: not every window manager keeps both.
struct X11WindowStack {
    std::optional<X11ClientWindow> active;
    std::vector<X11ClientWindow> stacking;

    friend bool operator==(const X11WindowStack&, const X11WindowStack&) = default;
};

// The focused window (_NET_ACTIVE_WINDOW) and the process it names (_NET_WM_PID), when it names one.
struct X11ActiveWindowProcess {
    bool hasActiveWindow = false;
    std::optional<std::uint32_t> pid;
};

// Whether what is in front may be the file manager's, whose process the bus
// names as `fileManagerProcess`: where the desktop cannot tell (no answer
// from the X server, a window that names no process, a bus that names
// none), it may; with no window focused, or one of another process, not.
bool frontMayBeFileManagers(const std::optional<X11ActiveWindowProcess>& front,
                            std::optional<std::uint32_t> fileManagerProcess);

// The key, in `listed`, of the file manager's window in front: the active
// window when it is one of the file manager's, else its topmost one. Only
// windows of `owner`, the connection that sent `listed`, count, and only those
// listed with a location. Nothing when no window qualifies.
std::optional<std::string> frontFileManagerWindow(const X11WindowStack& desktop, std::string_view owner,
                                                  const std::vector<FileManagerWindow>& listed);

}  // namespace tvl
