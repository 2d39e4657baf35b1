#include "text/utf8.hpp"

#include <utf8proc.h>

namespace tvl {

std::optional<DecodedCodePoint> decodeUtf8At(std::string_view text, std::size_t offset) {
    if (offset >= text.size()) return std::nullopt;
    // utf8proc refuses overlong forms, surrogates, values past U+10FFFF and
    // sequences cut short by the end of the text.
    utf8proc_int32_t value = 0;
    const auto length = utf8proc_iterate(reinterpret_cast<const utf8proc_uint8_t*>(text.data() + offset),
                                         static_cast<utf8proc_ssize_t>(text.size() - offset), &value);
    if (length <= 0 || value < 0) return std::nullopt;
    return DecodedCodePoint{static_cast<char32_t>(value), static_cast<std::size_t>(length)};
}

bool isValidUtf8(std::string_view text) {
    for (std::size_t offset = 0; offset < text.size();) {
        const auto decoded = decodeUtf8At(text, offset);
        if (!decoded) return false;
        offset += decoded->length;
    }
    return true;
}

}  // namespace tvl
