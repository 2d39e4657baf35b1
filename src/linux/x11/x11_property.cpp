#include "linux/x11/x11_property.hpp"

#include <cstring>

namespace tvl {

namespace {

// What the first byte of every reply says, as against an error's 0 or an event's type.
constexpr std::uint8_t kReplyResponseType = 1;

}  // namespace

std::optional<X11Property> propertyFromReply(const xcb_get_property_reply_t& reply, const XcbLibrary& xcb) {
    if (reply.response_type != kReplyResponseType) return std::nullopt;
    const auto format = reply.format;
    if (format != 0 && format != 8 && format != 16 && format != 32) return std::nullopt;
    if (reply.bytes_after != 0) return std::nullopt;
    // Counted here in 64 bits first: libxcb's own count is an int, which a
    // huge claim wraps round to a small one.
    const std::uint64_t claimed = std::uint64_t{reply.value_len} * (format / 8U);
    if (claimed > std::uint64_t{reply.length} * 4) return std::nullopt;
    const auto valueBytes = xcb.getPropertyValueLength(&reply);
    if (valueBytes < 0 || static_cast<std::uint64_t>(valueBytes) != claimed) return std::nullopt;
    return X11Property{
        .type = reply.type,
        .format = format,
        .value = {static_cast<const char*>(xcb.getPropertyValue(&reply)), static_cast<std::size_t>(valueBytes)}};
}

std::optional<std::vector<std::uint32_t>> propertyWords(const X11Property& property, std::uint32_t type,
                                                        std::size_t maxItems) {
    if (property.type != type || property.format != 32) return std::nullopt;
    const std::size_t count = property.value.size() / sizeof(std::uint32_t);
    if (count > maxItems) return std::nullopt;
    std::vector<std::uint32_t> words(count);
    if (count > 0) std::memcpy(words.data(), property.value.data(), count * sizeof(std::uint32_t));
    return words;
}

std::optional<std::string> propertyText(const X11Property& property, std::uint32_t type) {
    if (property.type != type || property.format != 8) return std::nullopt;
    return std::string{property.value};
}

}  // namespace tvl
