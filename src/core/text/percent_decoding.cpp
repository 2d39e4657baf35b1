#include "text/percent_decoding.hpp"

#include <cstddef>

namespace tvl {

namespace {

int hexValue(char digit) {
    if (digit >= '0' && digit <= '9') return digit - '0';
    if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
    if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::string> percentDecoded(std::string_view text, std::string_view forbidden) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '%') {
            decoded.push_back(text[index]);
            continue;
        }
        if (index + 2 >= text.size()) return std::nullopt;
        const int high = hexValue(text[index + 1]);
        const int low = hexValue(text[index + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        const auto byte = static_cast<char>(high * 16 + low);
        if (byte == '\0' || forbidden.find(byte) != std::string_view::npos) return std::nullopt;
        decoded.push_back(byte);
        index += 2;
    }
    return decoded;
}

}  // namespace tvl
