#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tvl {

// Reads D-Bus wire values from a buffer in either byte order, never past its
// end. Alignment counts from the buffer's start, so a buffer must begin where
// a message or its body does (both start on a multiple of 8). Each read
// answers nothing when the bytes there are not a valid value; padding must be
// zeros.
class DbusReader {
public:
    DbusReader(std::string_view bytes, bool bigEndian) : bytes{bytes}, bigEndian{bigEndian} {}

    bool align(std::size_t alignment);
    std::optional<std::uint8_t> byte();
    std::optional<std::uint32_t> uint32();
    // A string or an object path, and a signature: no NUL inside, one after.
    std::optional<std::string_view> string();
    std::optional<std::string_view> signature();
    // Passes over one value of the single complete type `type`.
    bool skip(std::string_view type);

    std::size_t position() const { return offset; }
    bool atEnd() const { return offset == bytes.size(); }

private:
    bool skip(std::string_view type, int depth);
    // The `length` bytes here and the NUL after them, none inside; a string's
    // length is a u32, a signature's a byte.
    std::optional<std::string_view> textOf(std::optional<std::uint32_t> length);
    bool advance(std::size_t count);

    std::string_view bytes;
    bool bigEndian;
    std::size_t offset = 0;
};

// The length of the single complete type that `signature` begins with
// ("a{sas}" of "a{sas}s"), or nothing when it begins with none.
std::optional<std::size_t> singleCompleteTypeLength(std::string_view signature);

}  // namespace tvl
