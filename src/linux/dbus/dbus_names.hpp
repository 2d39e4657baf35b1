#pragma once

#include <string_view>

namespace tvl {

// The protocol's rules for the names a message's header carries, checked as
// they are read: a name that breaks them makes the whole message malformed.
bool isValidDbusObjectPath(std::string_view path);
// Interfaces and error names share one rule.
bool isValidDbusInterfaceName(std::string_view name);
bool isValidDbusMemberName(std::string_view name);
// A unique name (":1.42") or a well-known one ("org.freedesktop.DBus").
bool isValidDbusBusName(std::string_view name);

}  // namespace tvl
