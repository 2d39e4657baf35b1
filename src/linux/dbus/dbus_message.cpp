#include "linux/dbus/dbus_message.hpp"

#include "linux/dbus/dbus_names.hpp"
#include "linux/dbus/dbus_reader.hpp"

namespace tvl {

namespace {

constexpr std::uint8_t kProtocolVersion = 1;
constexpr std::uint8_t kNoAutoStartFlag = 0x2;

// Writes little-endian values, padding with zeros as the wire format aligns them.
class DbusWriter {
public:
    void align(std::size_t alignment) {
        while (bytes.size() % alignment != 0) bytes.push_back('\0');
    }
    void byte(std::uint8_t value) { bytes.push_back(static_cast<char>(value)); }
    void uint32(std::uint32_t value) {
        align(4);
        for (int shift = 0; shift < 32; shift += 8) byte(static_cast<std::uint8_t>(value >> shift));
    }
    void patchUint32(std::size_t at, std::size_t value) {
        for (int shift = 0; shift < 32; shift += 8) bytes[at++] = static_cast<char>(value >> shift);
    }
    void string(std::string_view text) {
        uint32(static_cast<std::uint32_t>(text.size()));
        bytes.append(text);
        bytes.push_back('\0');
    }
    void signature(std::string_view text) {
        byte(static_cast<std::uint8_t>(text.size()));
        bytes.append(text);
        bytes.push_back('\0');
    }
    // One (yv) element of the header-field array holding a string-like value.
    void field(DbusHeaderField code, char type, std::string_view value) {
        align(8);
        byte(static_cast<std::uint8_t>(code));
        signature(std::string_view{&type, 1});
        if (type == 'g') {
            signature(value);
        } else {
            string(value);
        }
    }
    std::size_t size() const { return bytes.size(); }
    std::string take() { return std::move(bytes); }

private:
    std::string bytes;
};

// Keeps a field's value, when it could be read and `valid` holds of it, in `into`.
template <typename Value, typename Into, typename Valid>
bool keep(std::optional<Value> value, Into& into, Valid valid) {
    if (!value || !valid(*value)) return false;
    into = *value;
    return true;
}

constexpr auto anyValue = [](const auto&) { return true; };

// Reads one header field. A field seen twice makes the message malformed, as
// does a name that breaks the protocol's rules: either could make a reply
// seem to come from, or answer, something it does not.
bool readField(DbusReader& reader, DbusMessage& message, std::uint32_t& seen) {
    const auto code = reader.byte();
    const auto type = reader.signature();
    if (!code || !type) return false;
    if (*code < 32) {
        const std::uint32_t bit = 1U << *code;
        if ((seen & bit) != 0) return false;
        seen |= bit;
    }
    // Each value is read only once its type is known to be the one wanted.
    const auto is = [&](std::string_view wanted) { return *type == wanted; };
    switch (*code) {
        case static_cast<std::uint8_t>(DbusHeaderField::path):
            return is("o") && keep(reader.string(), message.path, isValidDbusObjectPath);
        case static_cast<std::uint8_t>(DbusHeaderField::interface):
            return is("s") && keep(reader.string(), message.interface, isValidDbusInterfaceName);
        case static_cast<std::uint8_t>(DbusHeaderField::member):
            return is("s") && keep(reader.string(), message.member, isValidDbusMemberName);
        case static_cast<std::uint8_t>(DbusHeaderField::destination): {
            std::string destination;
            return is("s") && keep(reader.string(), destination, isValidDbusBusName);
        }
        case static_cast<std::uint8_t>(DbusHeaderField::sender):
            return is("s") && keep(reader.string(), message.sender, isValidDbusBusName);
        case static_cast<std::uint8_t>(DbusHeaderField::errorName):
            return is("s") && keep(reader.string(), message.errorName, isValidDbusInterfaceName);
        case static_cast<std::uint8_t>(DbusHeaderField::replySerial):
            return is("u") &&
                   keep(reader.uint32(), message.replySerial, [](std::uint32_t serial) { return serial != 0; });
        case static_cast<std::uint8_t>(DbusHeaderField::signature):
            return is("g") && keep(reader.signature(), message.signature, anyValue);
        case static_cast<std::uint8_t>(DbusHeaderField::unixFds):
            // None were negotiated, so none may come.
            return is("u") && reader.uint32() == 0u;
        default:
            // Fields added to the protocol later are passed over.
            return reader.skip(*type);
    }
}

}  // namespace

std::string marshalMethodCall(const DbusMethodCall& call, std::uint32_t serial) {
    DbusWriter writer;
    writer.byte('l');
    writer.byte(static_cast<std::uint8_t>(DbusMessageType::methodCall));
    writer.byte(call.noAutoStart ? kNoAutoStartFlag : 0);
    writer.byte(kProtocolVersion);
    const std::size_t bodyLengthAt = writer.size();
    writer.uint32(0);
    writer.uint32(serial);
    const std::size_t fieldsLengthAt = writer.size();
    writer.uint32(0);

    const std::size_t fieldsStart = writer.size();
    writer.field(DbusHeaderField::path, 'o', call.path);
    if (!call.interface.empty()) writer.field(DbusHeaderField::interface, 's', call.interface);
    writer.field(DbusHeaderField::member, 's', call.member);
    writer.field(DbusHeaderField::destination, 's', call.destination);
    if (!call.arguments.empty()) writer.field(DbusHeaderField::signature, 'g', std::string(call.arguments.size(), 's'));
    // The array's length leaves out the padding that follows it.
    writer.patchUint32(fieldsLengthAt, writer.size() - fieldsStart);
    writer.align(8);

    const std::size_t bodyStart = writer.size();
    for (const auto& argument : call.arguments) writer.string(argument);
    writer.patchUint32(bodyLengthAt, writer.size() - bodyStart);
    return writer.take();
}

std::optional<std::size_t> dbusHeaderLength(std::string_view fixedHeader) {
    if (fixedHeader.size() < kDbusFixedHeaderSize) return std::nullopt;
    const char order = fixedHeader[0];
    if ((order != 'l' && order != 'B') || fixedHeader[3] != static_cast<char>(kProtocolVersion)) return std::nullopt;
    const auto fieldsLength = DbusReader{fixedHeader.substr(12, 4), order == 'B'}.uint32();
    if (!fieldsLength || *fieldsLength > kMaxDbusProtocolArraySize) return std::nullopt;
    const std::size_t headerEnd = kDbusFixedHeaderSize + *fieldsLength;
    return headerEnd + (8 - headerEnd % 8) % 8;
}

std::optional<std::size_t> dbusMessageLength(std::string_view fixedHeader) {
    const auto headerLength = dbusHeaderLength(fixedHeader);
    if (!headerLength) return std::nullopt;
    const auto bodyLength = DbusReader{fixedHeader.substr(4, 4), fixedHeader[0] == 'B'}.uint32();
    if (!bodyLength || *bodyLength > kMaxDbusProtocolMessageSize) return std::nullopt;
    const std::size_t length = *headerLength + *bodyLength;
    if (length > kMaxDbusProtocolMessageSize) return std::nullopt;
    return length;
}

namespace {

// The header of the message that `bytes` begin, the reader left at its body.
std::optional<DbusMessage> readHeader(std::string_view bytes, DbusReader& reader) {
    DbusMessage message;
    message.bigEndian = bytes[0] == 'B';
    reader.byte();
    message.type = *reader.byte();
    reader.byte();
    reader.byte();
    reader.uint32();
    const auto serial = reader.uint32();
    const auto fieldsLength = reader.uint32();
    if (message.type == 0 || !serial || *serial == 0u || !fieldsLength) return std::nullopt;
    message.serial = *serial;

    const std::size_t fieldsEnd = reader.position() + *fieldsLength;
    std::uint32_t seen = 0;
    while (reader.position() < fieldsEnd) {
        if (!reader.align(8) || !readField(reader, message, seen) || reader.position() > fieldsEnd) return std::nullopt;
    }
    if (!reader.align(8)) return std::nullopt;

    const bool isReply = message.is(DbusMessageType::methodReturn) || message.is(DbusMessageType::error);
    if (isReply && !message.replySerial) return std::nullopt;
    if (message.is(DbusMessageType::error) && message.errorName.empty()) return std::nullopt;
    // What the protocol requires of a call and a signal.
    if (message.is(DbusMessageType::methodCall) && (message.path.empty() || message.member.empty()))
        return std::nullopt;
    if (message.is(DbusMessageType::signal) &&
        (message.path.empty() || message.interface.empty() || message.member.empty())) {
        return std::nullopt;
    }
    return message;
}

}  // namespace

std::optional<DbusMessage> parseDbusMessage(std::string_view bytes) {
    const auto length = dbusMessageLength(bytes);
    if (!length || *length != bytes.size() || *length > kMaxDbusMessageSize) return std::nullopt;
    DbusReader reader{bytes, bytes[0] == 'B'};
    auto message = readHeader(bytes, reader);
    if (!message || reader.position() != dbusHeaderLength(bytes)) return std::nullopt;
    message->body = bytes.substr(reader.position());
    return message;
}

std::optional<DbusMessage> parseDbusMessageHeader(std::string_view bytes) {
    const auto length = dbusHeaderLength(bytes);
    if (!length || *length != bytes.size()) return std::nullopt;
    DbusReader reader{bytes, bytes[0] == 'B'};
    auto message = readHeader(bytes, reader);
    if (!message || reader.position() != bytes.size()) return std::nullopt;
    return message;
}

}  // namespace tvl
