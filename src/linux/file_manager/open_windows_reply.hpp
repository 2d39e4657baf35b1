#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "linux/dbus/dbus_message.hpp"
#include "linux/dbus/dbus_reader.hpp"
#include "linux/file_manager/file_manager_interface.hpp"
#include "linux/file_manager/front_location_tracker.hpp"

namespace tvl {

// Properties.Get of the file manager's OpenWindowsWithLocations. No auto-start:
// asking where the user is must not launch a file manager.
DbusMethodCall openWindowsQuery();

// The windows in a reply to Properties.Get of OpenWindowsWithLocations: a
// variant holding a{sas}, window to its locations, in the order sent and
// with the URIs as sent. Nothing for a reply of any other shape, or one
// past kMaxOpenWindows or kMaxOpenLocations. The one reading of the list,
// for the query's own connection and the session's GDBus alike.
std::optional<std::vector<FileManagerWindow>> openWindowsFromReply(const DbusMessage& reply);

// The same list as a value of type a{sas} at `reader`'s position, in a body
// of `bodySize` bytes, wherever a message carries it.
std::optional<std::vector<FileManagerWindow>> openWindowsAt(DbusReader& reader, std::size_t bodySize);

}  // namespace tvl
