#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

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

}  // namespace tvl
