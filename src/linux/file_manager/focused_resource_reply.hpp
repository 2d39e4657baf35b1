#pragma once

#include <optional>
#include <string>

#include "linux/dbus/dbus_message.hpp"

namespace tvl {

// The URI in the activity manager's reply to focussedResourceURI ("s"), or
// the first argument of its focusChanged signal ("sss"); "" when no resource
// of a KDE program is in front. Nothing for any other message, or a URI past
// kMaxFocusedResourceBytes.
std::optional<std::string> focusedResourceFrom(const DbusMessage& message);

}  // namespace tvl
