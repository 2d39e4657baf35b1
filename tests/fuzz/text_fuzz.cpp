// Strict UTF-8, trimming and canonical equality, each against utf8proc's
// own reading of the same bytes. The input is two texts split at the first
// 0xFF, a byte that UTF-8 never holds.
#include <utf8proc.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_equality.hpp"
#include "text/trimming.hpp"
#include "text/utf8.hpp"

namespace {

bool validByUtf8proc(std::string_view text) {
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    for (std::size_t offset = 0; offset < text.size();) {
        utf8proc_int32_t codePoint = 0;
        const auto length =
            utf8proc_iterate(bytes + offset, static_cast<utf8proc_ssize_t>(text.size() - offset), &codePoint);
        if (length <= 0) return false;
        offset += static_cast<std::size_t>(length);
    }
    return true;
}

std::optional<std::string> mapped(std::string_view text, int options) {
    utf8proc_uint8_t* result = nullptr;
    const auto length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(text.data()), static_cast<utf8proc_ssize_t>(text.size()),
                     &result, static_cast<utf8proc_option_t>(options));
    const std::unique_ptr<utf8proc_uint8_t, decltype(&std::free)> owner{result, &std::free};
    if (length < 0) return std::nullopt;
    return std::string{reinterpret_cast<const char*>(result), static_cast<std::size_t>(length)};
}

// Trimming as first written: every code point decoded into a list, then the
// white ones at both ends dropped.
std::string trimmedByList(std::string_view text) {
    struct Span {
        std::size_t begin;
        std::size_t end;
        bool space;
    };
    std::vector<Span> spans;
    for (std::size_t offset = 0; offset < text.size();) {
        const auto decoded = tvl::decodeUtf8At(text, offset);
        const std::size_t length = decoded ? decoded->length : 1;
        spans.push_back({offset, offset + length, decoded && tvl::isWhitespaceOrNewline(decoded->value)});
        offset += length;
    }
    std::size_t first = 0;
    while (first < spans.size() && spans[first].space) ++first;
    std::size_t last = spans.size();
    while (last > first && spans[last - 1].space) --last;
    if (first == last) return {};
    return std::string{text.substr(spans[first].begin, spans[last - 1].end - spans[first].begin)};
}

void check(std::string_view text) {
    const bool valid = tvl::isValidUtf8(text);
    if (valid != validByUtf8proc(text)) std::abort();
    const auto trimmed = tvl::trimmed(text);
    if (trimmed != trimmedByList(text) || tvl::trimmed(trimmed) != trimmed) std::abort();
    if (text.find(trimmed) == std::string_view::npos) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input{reinterpret_cast<const char*>(data), size};
    const auto split = input.find('\xFF');
    const auto first = input.substr(0, split);
    const auto second = split == std::string_view::npos ? std::string_view{} : input.substr(split + 1);
    check(first);
    check(second);

    const bool equal = tvl::textEquals(first, second);
    if (equal != tvl::textEquals(second, first) || !tvl::textEquals(first, first)) std::abort();
    const auto nfdFirst = mapped(first, UTF8PROC_STABLE | UTF8PROC_DECOMPOSE);
    const auto nfdSecond = mapped(second, UTF8PROC_STABLE | UTF8PROC_DECOMPOSE);
    if (!nfdFirst || !nfdSecond) {
        // No canonical form: only the same bytes are the same text.
        if (equal != (first == second)) std::abort();
        return 0;
    }
    if (equal != (*nfdFirst == *nfdSecond)) std::abort();
    // Canonically equivalent texts compose alike too.
    const auto nfcFirst = mapped(first, UTF8PROC_STABLE | UTF8PROC_COMPOSE);
    const auto nfcSecond = mapped(second, UTF8PROC_STABLE | UTF8PROC_COMPOSE);
    if (!nfcFirst || !nfcSecond || equal != (*nfcFirst == *nfcSecond)) std::abort();
    return 0;
}
