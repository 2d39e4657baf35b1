/*
 * Turns the raw bytes of an X11 GetProperty reply into a checked property, then into words or
 * text. propertyFromReply() checks the header and sizes, and propertyWords() and propertyText()
 * check the type and item format the caller expects.
 */
#include "linux/file_manager/x11_property.hpp"

#include <cstring>

namespace tvl {

namespace {

// GetProperty's reply: response type, format, sequence, length, then these.
constexpr std::size_t kReplyHeaderSize = 32;
constexpr std::size_t kTypeOffset = 8;
constexpr std::size_t kBytesAfterOffset = 12;
constexpr std::size_t kValueLengthOffset = 16;
constexpr std::uint8_t kReplyResponseType = 1;

// Copied because the bytes may not be aligned for a 32-bit read. The caller makes sure that four
// bytes exist at `offset`.
std::uint32_t word(std::string_view bytes, std::size_t offset) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

}  // namespace

// The returned value is a view into `reply`, whose bytes must outlive it.
std::optional<X11Property> propertyFromReply(std::string_view reply) {
    if (reply.size() < kReplyHeaderSize || static_cast<std::uint8_t>(reply[0]) != kReplyResponseType) {
        return std::nullopt;
    }
    const auto format = static_cast<std::uint8_t>(reply[1]);
    if (format != 0 && format != 8 && format != 16 && format != 32) return std::nullopt;
    // Bytes left over mean the value was longer than requested, and a cut-off value is refused.
    if (word(reply, kBytesAfterOffset) != 0) return std::nullopt;
    // In items of `format` bits: at most 4 bytes each, so no overflow in 64 bits.
    const std::uint64_t valueBytes = std::uint64_t{word(reply, kValueLengthOffset)} * (format / 8U);
    // The reply may be longer than the value because of padding: three 16-bit items take 6 of the
    // 8 bytes after the header in a 40-byte reply.
    if (valueBytes > reply.size() - kReplyHeaderSize) return std::nullopt;
    return X11Property{.type = word(reply, kTypeOffset),
                       .format = format,
                       .value = reply.substr(kReplyHeaderSize, static_cast<std::size_t>(valueBytes))};
}

std::optional<std::vector<std::uint32_t>> propertyWords(const X11Property& property, std::uint32_t type,
                                                        std::size_t maxItems) {
    if (property.type != type || property.format != 32) return std::nullopt;
    const std::size_t count = property.value.size() / sizeof(std::uint32_t);
    if (count > maxItems) return std::nullopt;
    std::vector<std::uint32_t> words(count);
    // An empty vector's data() may be null, which memcpy must not be given even for zero bytes.
    if (count > 0) std::memcpy(words.data(), property.value.data(), count * sizeof(std::uint32_t));
    return words;
}

std::optional<std::string> propertyText(const X11Property& property, std::uint32_t type) {
    if (property.type != type || property.format != 8) return std::nullopt;
    return std::string{property.value};
}

}  // namespace tvl
