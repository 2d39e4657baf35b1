#include "text/trimming.hpp"

#include <utf8proc.h>

#include <vector>

#include "text/utf8.hpp"

namespace tvl {

bool isWhitespaceOrNewline(char32_t codePoint) {
    if ((codePoint >= 0x09 && codePoint <= 0x0D) || codePoint == 0x85) return true;
    const auto category = utf8proc_category(static_cast<utf8proc_int32_t>(codePoint));
    return category == UTF8PROC_CATEGORY_ZS || category == UTF8PROC_CATEGORY_ZL ||
           category == UTF8PROC_CATEGORY_ZP;
}

std::string trimmed(std::string_view text) {
    struct Span {
        std::size_t begin;
        std::size_t end;
        bool space;
    };
    std::vector<Span> spans;
    for (std::size_t offset = 0; offset < text.size();) {
        const auto decoded = decodeUtf8At(text, offset);
        // An invalid byte is kept as it is: it is not white space.
        const std::size_t length = decoded ? decoded->length : 1;
        spans.push_back({offset, offset + length, decoded && isWhitespaceOrNewline(decoded->value)});
        offset += length;
    }
    std::size_t first = 0;
    while (first < spans.size() && spans[first].space) ++first;
    std::size_t last = spans.size();
    while (last > first && spans[last - 1].space) --last;
    if (first == last) return {};
    return std::string{text.substr(spans[first].begin, spans[last - 1].end - spans[first].begin)};
}

}  // namespace tvl
