/*
 * Measures D-Bus type signatures and walks the values they describe, moving one offset forward
 * through the buffer. Skipping a value first measures its whole type, so the recursive walk can
 * index into that type without checking again. Bounds are compared with `bytes.size() - offset`,
 * which can't wrap because the offset never passes the end. A failed read may already have
 * consumed padding or a length, so the reader isn't fit for a retry from the same place.
 */
#include "linux/dbus/dbus_reader.hpp"

namespace tvl {

namespace {

// The wire format allows 32 nested arrays and 32 nested structures.
constexpr int kMaxDepth = 64;
// 64 MiB, the protocol's limit; the length it bounds leaves out the padding before the first
// element.
constexpr std::uint32_t kMaxArrayLength = 64u << 20;

// The variant 'v' is left out because this also decides what may be a dictionary key; typeLength()
// accepts it separately.
bool isBasicType(char code) {
    switch (code) {
        case 'y':
        case 'b':
        case 'n':
        case 'q':
        case 'i':
        case 'u':
        case 'x':
        case 't':
        case 'd':
        case 'h':
        case 's':
        case 'o':
        case 'g':
            return true;
        default:
            return false;
    }
}

// For fixed-size types this is also the size, which skip() relies on. Strings and arrays align as
// the u32 length they start with.
std::size_t alignmentOf(char code) {
    switch (code) {
        case 'n':
        case 'q':
            return 2;
        case 'b':
        case 'i':
        case 'u':
        case 'h':
        case 's':
        case 'o':
        case 'a':
            return 4;
        case 'x':
        case 't':
        case 'd':
        case '(':
        case '{':
            return 8;
        default:
            return 1;
    }
}

// Recursive: "a{sas}s" gives 6, one for the 'a' and five for "{sas}", and the last 's' is left to
// the caller. `depth` counts arrays, structures and dictionary entries together, which bounds the
// recursion on a hostile signature.
std::optional<std::size_t> typeLength(std::string_view signature, int depth, bool arrayElement) {
    if (signature.empty() || depth > kMaxDepth) return std::nullopt;
    const char code = signature.front();
    if (isBasicType(code) || code == 'v') return 1;
    if (code == 'a') {
        const auto element = typeLength(signature.substr(1), depth + 1, true);
        if (!element) return std::nullopt;
        return 1 + *element;
    }
    if (code == '(') {
        std::size_t at = 1;
        while (at < signature.size() && signature[at] != ')') {
            const auto member = typeLength(signature.substr(at), depth + 1, false);
            if (!member) return std::nullopt;
            at += *member;
        }
        // Either an empty structure, "()", or one whose closing bracket never came.
        if (at == 1 || at >= signature.size()) return std::nullopt;
        return at + 1;
    }
    if (code == '{') {
        // Only an array's element; a basic key, then one value.
        if (!arrayElement || signature.size() < 4 || !isBasicType(signature[1])) return std::nullopt;
        const auto value = typeLength(signature.substr(2), depth + 1, false);
        if (!value) return std::nullopt;
        const std::size_t end = 2 + *value;
        // Exactly one value: in "{sss}" `end` is 3, where another 's' stands instead of the brace.
        if (end >= signature.size() || signature[end] != '}') return std::nullopt;
        return end + 1;
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::size_t> singleCompleteTypeLength(std::string_view signature) {
    return typeLength(signature, 0, false);
}

bool DbusReader::advance(std::size_t count) {
    if (count > bytes.size() - offset) return false;
    offset += count;
    return true;
}

bool DbusReader::align(std::size_t alignment) {
    // At offset 5 an alignment of 4 gives 3; at offset 8 the outer remainder turns 4 into 0.
    const std::size_t padding = (alignment - offset % alignment) % alignment;
    if (padding > bytes.size() - offset) return false;
    for (std::size_t index = 0; index < padding; ++index) {
        if (bytes[offset + index] != '\0') return false;
    }
    offset += padding;
    return true;
}

std::optional<std::uint8_t> DbusReader::byte() {
    if (offset == bytes.size()) return std::nullopt;
    return static_cast<std::uint8_t>(bytes[offset++]);
}

std::optional<std::uint32_t> DbusReader::uint32() {
    if (!align(4) || bytes.size() - offset < 4) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t index = 0; index < 4; ++index) {
        // The most significant byte goes first: little-endian 2A 01 00 00 is read from the back
        // and gives 298.
        const auto octet = static_cast<std::uint8_t>(bytes[offset + (bigEndian ? index : 3 - index)]);
        value = value << 8 | octet;
    }
    offset += 4;
    return value;
}

std::optional<std::string_view> DbusReader::string() { return textOf(uint32()); }

std::optional<std::string_view> DbusReader::signature() { return textOf(byte()); }

std::optional<std::string_view> DbusReader::textOf(std::optional<std::uint32_t> length) {
    // Equality fails too, as the NUL needs one byte beyond the text.
    if (!length || *length >= bytes.size() - offset) return std::nullopt;
    const auto text = bytes.substr(offset, *length);
    if (bytes[offset + *length] != '\0' || text.find('\0') != std::string_view::npos) return std::nullopt;
    offset += *length + 1;
    return text;
}

// Refuses "ss", whose first complete type is shorter than the whole.
bool DbusReader::skip(std::string_view type) {
    const auto length = singleCompleteTypeLength(type);
    return length && *length == type.size() && skip(type, 0);
}

bool DbusReader::skip(std::string_view type, int depth) {
    if (depth > kMaxDepth) return false;
    switch (type.front()) {
        case 's':
        case 'o':
            return string().has_value();
        case 'g':
            return signature().has_value();
        case 'v': {
            const auto inner = signature();
            if (!inner) return false;
            const auto length = singleCompleteTypeLength(*inner);
            // The inner type comes from the message, so it is checked like a caller's. The depth
            // goes on counting, as variants within variants show in no single signature.
            return length && *length == inner->size() && skip(*inner, depth + 1);
        }
        case 'a': {
            // Its byte length is enough to pass over it.
            const auto length = uint32();
            // The padding to the first element is there even when the array is empty. The elements
            // themselves are not checked.
            return length && *length <= kMaxArrayLength && align(alignmentOf(type[1])) && advance(*length);
        }
        case '(':
        case '{': {
            if (!align(8)) return false;
            auto members = type.substr(1, type.size() - 2);
            while (!members.empty()) {
                const auto length = singleCompleteTypeLength(members);
                if (!length || !skip(members.substr(0, *length), depth + 1)) return false;
                members.remove_prefix(*length);
            }
            return true;
        }
        default: {
            // A fixed-size basic type, as long as it is aligned.
            const std::size_t size = alignmentOf(type.front());
            return align(size) && advance(size);
        }
    }
}

}  // namespace tvl
