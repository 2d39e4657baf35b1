#include "glib_session/startup/wayland_wire.hpp"

#include <cstring>

namespace tvl::wayland {

namespace {

constexpr std::size_t kHeaderSize = 8;

std::size_t padded(std::size_t size) { return (size + 3) & ~std::size_t{3}; }

void appendUint(std::string& data, std::uint32_t value) {
    char bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    data.append(bytes, sizeof value);
}

std::uint32_t uintAt(std::string_view bytes) {
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

}  // namespace

Arguments& Arguments::uint(std::uint32_t value) {
    appendUint(data, value);
    return *this;
}

Arguments& Arguments::string(std::string_view text) {
    appendUint(data, static_cast<std::uint32_t>(text.size() + 1));
    data.append(text);
    data.append(padded(text.size() + 1) - text.size(), '\0');
    return *this;
}

std::string message(std::uint32_t object, std::uint16_t opcode, const Arguments& arguments) {
    std::string data;
    appendUint(data, object);
    appendUint(data, static_cast<std::uint32_t>((kHeaderSize + arguments.bytes().size()) << 16) | opcode);
    data += arguments.bytes();
    return data;
}

std::optional<std::size_t> splitMessages(std::string_view bytes, const std::function<void(const Message&)>& each) {
    std::size_t taken = 0;
    while (bytes.size() - taken >= kHeaderSize) {
        const auto header = bytes.substr(taken);
        const std::uint32_t sizeAndOpcode = uintAt(header.substr(4));
        const std::size_t size = sizeAndOpcode >> 16;
        if (size < kHeaderSize || size % 4 != 0) return std::nullopt;
        if (header.size() < size) break;
        each({uintAt(header), static_cast<std::uint16_t>(sizeAndOpcode & 0xffff),
              header.substr(kHeaderSize, size - kHeaderSize)});
        taken += size;
    }
    return taken;
}

std::optional<std::uint32_t> ArgumentReader::uint() {
    if (rest.size() < sizeof(std::uint32_t)) return std::nullopt;
    const auto value = uintAt(rest);
    rest.remove_prefix(sizeof value);
    return value;
}

std::optional<std::string_view> ArgumentReader::string() {
    const auto length = uint();
    // Length 0 is a null string; a non-null one ends with its NUL.
    if (!length || *length == 0 || *length > rest.size() || padded(*length) > rest.size()) return std::nullopt;
    const auto text = rest.substr(0, *length - 1);
    // One NUL, at its end: a C string, as the compositor's side reads it.
    if (rest[*length - 1] != '\0' || text.find('\0') != std::string_view::npos) return std::nullopt;
    rest.remove_prefix(padded(*length));
    return text;
}

}  // namespace tvl::wayland
