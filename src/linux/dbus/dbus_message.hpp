#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "linux/dbus/dbus_protocol.hpp"

namespace tvl {

enum class DbusMessageType : std::uint8_t { methodCall = 1, methodReturn = 2, error = 3, signal = 4 };

// The fixed part of every message: byte order, type, flags, version, body
// length, serial, header-field array length.
inline constexpr std::size_t kDbusFixedHeaderSize = 16;
// Far above any window list; a peer that sends more is not worth reading.
inline constexpr std::size_t kMaxDbusMessageSize = std::size_t{1} << 20;

struct DbusMethodCall {
    std::string destination;
    std::string path;
    std::string interface;
    std::string member;
    // The body: one string each, signature "s" per argument.
    std::vector<std::string> arguments;
    // Not to start the destination's service for this call.
    bool noAutoStart = false;
};

// `call` as message `serial` (never 0), in little-endian byte order.
std::string marshalMethodCall(const DbusMethodCall& call, std::uint32_t serial);

// The length of the whole message that `fixedHeader` (its first
// kDbusFixedHeaderSize bytes or more) begins, or nothing when those bytes
// cannot begin a message this client reads.
std::optional<std::size_t> dbusMessageLength(std::string_view fixedHeader);

// A received message: the header fields this client looks at, and its body.
struct DbusMessage {
    // Left as received: types this client does not know are skipped, not refused.
    std::uint8_t type = 0;
    std::uint32_t serial = 0;
    std::optional<std::uint32_t> replySerial;
    // The unique name the bus gave the sender; the bus itself sends as
    // kDbusBusName. The bus sets it, so a peer cannot claim another's.
    std::string sender;
    // A signal's object, interface and name.
    std::string path;
    std::string interface;
    std::string member;
    std::string errorName;
    std::string signature;
    bool bigEndian = false;
    // Starts on a multiple of 8 in the message, so DbusReader aligns it alike.
    std::string body;

    bool is(DbusMessageType wanted) const { return type == static_cast<std::uint8_t>(wanted); }
};

// One whole message, exactly dbusMessageLength() bytes; nothing when it is
// malformed in any way.
std::optional<DbusMessage> parseDbusMessage(std::string_view bytes);

}  // namespace tvl
