#include "linux/dbus/dbus_names.hpp"

#include <cstddef>

namespace tvl {

namespace {

constexpr std::size_t kMaxNameLength = 255;

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Elements split on '.', each checked by `element`; at least two of them.
template <typename Element>
bool isDottedName(std::string_view name, Element element) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    std::size_t elements = 0;
    for (std::size_t start = 0;;) {
        const auto dot = name.find('.', start);
        const auto part = name.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (!element(part)) return false;
        ++elements;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return elements >= 2;
}

// Letters, digits and "_" (and "-" where `dash`), not empty; a digit first only where `digitFirst`.
bool isElement(std::string_view part, bool dash, bool digitFirst) {
    if (part.empty()) return false;
    for (std::size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        const bool allowed =
            isAsciiLetter(c) || c == '_' || (dash && c == '-') || (isAsciiDigit(c) && (i > 0 || digitFirst));
        if (!allowed) return false;
    }
    return true;
}

}  // namespace

bool isValidDbusObjectPath(std::string_view path) {
    if (path.empty() || path.front() != '/') return false;
    if (path == "/") return true;
    if (path.back() == '/') return false;
    for (std::size_t start = 1; start <= path.size();) {
        const auto slash = path.find('/', start);
        const auto end = slash == std::string_view::npos ? path.size() : slash;
        if (!isElement(path.substr(start, end - start), false, true)) return false;
        start = end + 1;
    }
    return true;
}

bool isValidDbusInterfaceName(std::string_view name) {
    return isDottedName(name, [](std::string_view part) { return isElement(part, false, false); });
}

bool isValidDbusMemberName(std::string_view name) {
    return name.size() <= kMaxNameLength && isElement(name, false, false);
}

bool isValidDbusBusName(std::string_view name) {
    if (name.starts_with(':')) {
        return isDottedName(name.substr(1), [](std::string_view part) { return isElement(part, true, true); });
    }
    return isDottedName(name, [](std::string_view part) { return isElement(part, true, false); });
}

}  // namespace tvl
