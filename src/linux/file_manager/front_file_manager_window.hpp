#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linux/file_manager/front_location_tracker.hpp"
#include "linux/x11/x11_window_stack.hpp"

namespace tvl {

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
