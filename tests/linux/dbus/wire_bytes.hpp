#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "linux/dbus/dbus_protocol.hpp"

namespace tvl::test {

// D-Bus wire bytes laid out by hand, in either byte order: no value pads
// itself, so a test states every padding byte it expects.
class WireBytes {
public:
    explicit WireBytes(bool bigEndian = false) : bigEndian{bigEndian} {}

    WireBytes& byte(std::uint8_t value) {
        bytes.push_back(static_cast<char>(value));
        return *this;
    }
    WireBytes& uint32(std::uint32_t value) {
        for (int index = 0; index < 4; ++index) {
            const int shift = bigEndian ? 24 - 8 * index : 8 * index;
            byte(static_cast<std::uint8_t>(value >> shift));
        }
        return *this;
    }
    // The bytes and their closing NUL, without a length.
    WireBytes& text(std::string_view value) {
        bytes.append(value);
        bytes.push_back('\0');
        return *this;
    }
    WireBytes& string(std::string_view value) { return uint32(static_cast<std::uint32_t>(value.size())).text(value); }
    WireBytes& signature(std::string_view value) { return byte(static_cast<std::uint8_t>(value.size())).text(value); }
    WireBytes& zeros(std::size_t count) {
        bytes.append(count, '\0');
        return *this;
    }
    // Zeros up to the next multiple of `alignment`, counted from the start.
    WireBytes& pad(std::size_t alignment) { return zeros((alignment - bytes.size() % alignment) % alignment); }

    std::size_t size() const { return bytes.size(); }
    const std::string& str() const { return bytes; }

private:
    bool bigEndian;
    std::string bytes;
};

// A header field of a message built by wireMessage(): a string-like value
// (types 's', 'o', 'g') or a number (type 'u').
// The header field codes, as the program's own client knows them.
inline constexpr auto fieldCode(DbusHeaderField field) { return static_cast<std::uint8_t>(field); }
inline constexpr std::uint8_t kPathField = fieldCode(DbusHeaderField::path);
inline constexpr std::uint8_t kInterfaceField = fieldCode(DbusHeaderField::interface);
inline constexpr std::uint8_t kMemberField = fieldCode(DbusHeaderField::member);
inline constexpr std::uint8_t kErrorNameField = fieldCode(DbusHeaderField::errorName);
inline constexpr std::uint8_t kReplySerialField = fieldCode(DbusHeaderField::replySerial);
inline constexpr std::uint8_t kSenderField = fieldCode(DbusHeaderField::sender);
inline constexpr std::uint8_t kSignatureField = fieldCode(DbusHeaderField::signature);

struct WireField {
    std::uint8_t code;
    char type;
    std::string text;
    std::uint32_t number = 0;
};

// A whole message around `body` (laid out from an 8-aligned start), its
// header padded as the wire format wants.
inline std::string wireMessage(bool bigEndian, std::uint8_t type, std::uint32_t serial,
                               const std::vector<WireField>& fields, std::string_view body) {
    WireBytes header{bigEndian};
    header.byte(bigEndian ? 'B' : 'l').byte(type).byte(0).byte(1);
    header.uint32(static_cast<std::uint32_t>(body.size())).uint32(serial).uint32(0);
    for (const auto& field : fields) {
        header.pad(8).byte(field.code).signature(std::string_view{&field.type, 1});
        if (field.type == 'u') {
            header.uint32(field.number);
        } else if (field.type == 'g') {
            header.signature(field.text);
        } else {
            header.string(field.text);
        }
    }
    std::string bytes = header.str();
    WireBytes length{bigEndian};
    length.uint32(static_cast<std::uint32_t>(bytes.size() - 16));
    bytes.replace(12, 4, length.str());
    bytes.append((8 - bytes.size() % 8) % 8, '\0');
    bytes.append(body);
    return bytes;
}

}  // namespace tvl::test
