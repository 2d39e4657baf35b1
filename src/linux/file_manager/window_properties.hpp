#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "linux/dbus/dbus_message.hpp"
#include "linux/dbus/dbus_reader.hpp"
#include "linux/file_manager/front_location_tracker.hpp"

namespace tvl {

// The window properties found in a dictionary of properties (a{sv}): the
// window list (OpenWindowsWithLocations, a{sas}) and the key of the window in
// front (FrontWindow, s), each when it is there with its type. Other entries
// are passed over.
struct WindowProperties {
    std::optional<std::vector<FileManagerWindow>> windows;
    std::optional<std::string> frontWindow;

    friend bool operator==(const WindowProperties&, const WindowProperties&) = default;
};

// The dictionary at `reader`'s position, in a body of `bodySize` bytes, or
// nothing when it is malformed, a window list is past the bounds of
// openWindowsFromReply, or a front window's key is longer than any of ours.
std::optional<WindowProperties> windowPropertiesAt(DbusReader& reader, std::size_t bodySize);

// The reply to Properties.GetAll of the extension's interface: both
// properties, the window list at least; nothing for any other reply.
std::optional<WindowProperties> windowPropertiesFromGetAllReply(const DbusMessage& reply);

}  // namespace tvl
