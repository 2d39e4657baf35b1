#pragma once

namespace tvl {

// Whether the desktop runs on X, from the session's environment (each value
// as getenv() gives it, null when unset): a display and no Wayland display,
// or a session that calls itself x11. On Wayland the X server, if any, knows
// nothing of the native windows, so it is not asked.
bool isX11Session(const char* display, const char* waylandDisplay, const char* sessionType);

}  // namespace tvl
