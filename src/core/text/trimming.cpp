#include "text/trimming.hpp"

#include <utf8proc.h>

#include "text/utf8.hpp"

namespace tvl {

bool isWhitespaceOrNewline(char32_t codePoint) {
    if ((codePoint >= 0x09 && codePoint <= 0x0D) || codePoint == 0x85) return true;
    const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(codePoint));
    return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL || category == UTF8PROC_CATEGORY_ZP;
}

namespace {

bool isContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0U) == 0x80U; }

// The length of the white space that begins at `offset`, or 0. An invalid
// byte is kept as it is: it is not white space.
std::size_t spaceAt(std::string_view text, std::size_t offset) {
    const auto decoded = decodeUtf8At(text, offset);
    return decoded && isWhitespaceOrNewline(decoded->value) ? decoded->length : 0;
}

// The length of the white space that ends at `end`, or 0. Its first byte is
// the last one before `end` that is no continuation byte: a valid sequence
// never holds another lead byte, so read forwards it starts there too.
std::size_t spaceEndingAt(std::string_view text, std::size_t begin, std::size_t end) {
    std::size_t start = end - 1;
    while (start > begin && end - start < 4 && isContinuation(text[start])) --start;
    const std::size_t length = spaceAt(text, start);
    return start + length == end ? length : 0;
}

}  // namespace

std::string trimmed(std::string_view text) {
    // Both ends are found in place, in one pass over the white space only:
    // the text may be as long as a whole file.
    std::size_t begin = 0;
    while (begin < text.size()) {
        const std::size_t length = spaceAt(text, begin);
        if (length == 0) break;
        begin += length;
    }
    std::size_t end = text.size();
    while (end > begin) {
        const std::size_t length = spaceEndingAt(text, begin, end);
        if (length == 0) break;
        end -= length;
    }
    return std::string{text.substr(begin, end - begin)};
}

}  // namespace tvl
