#pragma once

#include <chrono>
#include <string>

namespace tvl {

// Ends the startup sequence of `token` on the Wayland compositor listening
// at `socketPath`, through GNOME's gtk_shell1.set_startup_id, as a GTK
// program does once it has started; all of it within `budget`. Answers
// whether the compositor took it: false where it offers no gtk_shell1 (it
// then ends the sequence by its own time-out), cannot be reached, or
// misbehaves. Blocks: not for the main thread.
bool completeStartupOnWayland(const std::string& socketPath, const std::string& token,
                              std::chrono::milliseconds budget);

// Where the session's compositor listens: WAYLAND_DISPLAY, absolute or
// within XDG_RUNTIME_DIR; empty without one. Either may be null.
std::string waylandSocketPath(const char* display, const char* runtimeDirectory);

}  // namespace tvl
