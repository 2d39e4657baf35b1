#pragma once

#include <gio/gio.h>

#include <optional>
#include <vector>

#include "linux/file_manager/front_location_tracker.hpp"

namespace tvl {

// The windows in GLib's reply, "(v)", to Properties.Get of the file manager's
// OpenWindowsWithLocations: a{sas}, window to its locations, in the order sent
// and with the URIs as sent. Nothing for a reply of any other type, or one
// larger or longer than the program would take from the file manager on its
// own connection.
std::optional<std::vector<FileManagerWindow>> openWindowsFromGetReply(GVariant* reply);

}  // namespace tvl
