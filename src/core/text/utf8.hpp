#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace tvl {

struct DecodedCodePoint {
    char32_t value;
    std::size_t length;  // bytes taken from the text
};

// Strict UTF-8: overlong forms, surrogates, values past U+10FFFF and
// truncated sequences are refused.
std::optional<DecodedCodePoint> decodeUtf8At(std::string_view text, std::size_t offset);

bool isValidUtf8(std::string_view text);

}  // namespace tvl
