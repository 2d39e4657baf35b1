#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linux/x11/xcb_library.hpp"

namespace tvl {

// A window property as a GetProperty reply carries it, checked against the
// reply's own length: its type (an atom), its item size in bits (8, 16 or 32;
// 0 when the window has no such property) and its bytes.
struct X11Property {
    std::uint32_t type = 0;
    std::uint8_t format = 0;
    std::string_view value;
};

// The property in `reply`, a GetProperty reply as libxcb hands it over: its
// header and the `length` 4-byte units after it. Nothing when the reply is of
// another kind, of a format X does not have, claims more value than it holds,
// or says more of the property was left unread: a value cut short would
// compare as a prefix.
std::optional<X11Property> propertyFromReply(const xcb_get_property_reply_t& reply, const XcbLibrary& xcb);

// The 32-bit items (window ids, atoms) of a property of `type`; nothing for
// another type or format, or more than `maxItems` of them.
std::optional<std::vector<std::uint32_t>> propertyWords(const X11Property& property, std::uint32_t type,
                                                        std::size_t maxItems);

// The text of an 8-bit property of `type`, as stored; nothing for another type or format.
std::optional<std::string> propertyText(const X11Property& property, std::uint32_t type);

}  // namespace tvl
