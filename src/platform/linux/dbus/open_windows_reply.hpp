#pragma once

#include <optional>
#include <vector>

#include "platform/linux/dbus/dbus_message.hpp"
#include "platform/linux/front_location_tracker.hpp"

namespace tvl {

// Properties.Get of the file manager's OpenWindowsWithLocations. No auto-start:
// asking where the user is must not launch a file manager.
DbusMethodCall openWindowsQuery();

// The windows in a reply to Properties.Get of OpenWindowsWithLocations: a
// variant holding a{sas}, window to its locations, in the order sent and
// with the URIs as sent. Nothing for a reply of any other shape.
std::optional<std::vector<FileManagerWindow>> openWindowsFromReply(const DbusMessage& reply);

}  // namespace tvl
