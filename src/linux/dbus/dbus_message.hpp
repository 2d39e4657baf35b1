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
// The protocol's bound on a whole message, and on an array (the header's fields among them).
inline constexpr std::size_t kMaxDbusProtocolMessageSize = std::size_t{1} << 27;
inline constexpr std::size_t kMaxDbusProtocolArraySize = std::size_t{1} << 26;
// The largest message read whole; a larger one is read past. Room for the
// largest window list a file manager sends: 1,000 tabs (100 windows of 10)
// whose paths are each as long as a path can be (4,096 bytes), every byte
// percent-encoded, take about 12.3 MB.
inline constexpr std::size_t kMaxDbusMessageSize = std::size_t{16} << 20;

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
// kDbusFixedHeaderSize bytes or more) begins, up to the protocol's bound, or
// nothing when those bytes cannot begin a message.
std::optional<std::size_t> dbusMessageLength(std::string_view fixedHeader);
// The length of that message's header: its fixed part, its fields and the
// padding before the body.
std::optional<std::size_t> dbusHeaderLength(std::string_view fixedHeader);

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

// One whole message of at most kMaxDbusMessageSize, exactly
// dbusMessageLength() bytes; nothing when it is malformed in any way.
std::optional<DbusMessage> parseDbusMessage(std::string_view bytes);
// The header of a message, exactly dbusHeaderLength() bytes, with no body:
// what a message too large to read whole says of itself.
std::optional<DbusMessage> parseDbusMessageHeader(std::string_view bytes);

}  // namespace tvl
