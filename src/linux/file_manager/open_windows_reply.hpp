#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "linux/dbus/dbus_message.hpp"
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

}  // namespace tvl
