#include "linux/file_manager/file_uri.hpp"

#include <cstddef>
#include <vector>

#include "text/percent_decoding.hpp"

namespace tvl {

namespace {

// Marks a normalised local path. A D-Bus string never holds a NUL, so no URI
// the file manager sends can begin with one.
constexpr char kLocalMark = '\0';

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t index = 0; index < prefix.size(); ++index) {
        char letter = text[index];
        if (letter >= 'A' && letter <= 'Z') letter = static_cast<char>(letter - 'A' + 'a');
        if (letter != prefix[index]) return false;
    }
    return true;
}

// "." or ".." spelt with escapes ("%2e%2e", ".%2E"). Resolved as text, ".."
// would drop the component before it, which the system, going through a link
// there, would not do; "." goes the same way. GLib's escaping never escapes a
// dot, so no file manager naming a real folder spells one like this.
bool hasEscapedDotSegment(std::string_view path) {
    std::size_t start = 0;
    while (start < path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const auto component = path.substr(start, end - start);
        if (component.find('%') != std::string_view::npos) {
            const auto decoded = percentDecoded(component, "/");
            if (decoded && (*decoded == "." || *decoded == "..")) return true;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

std::optional<std::string> pathFromFileUri(std::string_view uri) {
    if (!startsWithIgnoringCase(uri, "file:/")) return std::nullopt;
    std::string_view rest = uri.substr(5);
    if (rest.find('#') != std::string_view::npos) return std::nullopt;
    if (rest.starts_with("///")) {
        rest.remove_prefix(2);
    } else if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const auto slash = rest.find('/');
        if (slash == std::string_view::npos) return std::nullopt;
        // Any other host, or one spelt with escapes, is not this machine.
        if (rest.substr(0, slash) != "localhost") return std::nullopt;
        rest.remove_prefix(slash);
    }
    if (hasEscapedDotSegment(rest)) return std::nullopt;
    // An escaped "/" would move where the path splits into components.
    return percentDecoded(rest, "/");
}

std::string canonicalPath(std::string_view path) {
    const auto leading = path.find_first_not_of('/');
    const auto slashes = leading == std::string_view::npos ? path.size() : leading;
    std::vector<std::string_view> components;
    std::size_t start = slashes;
    while (start < path.size()) {
        auto end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const auto component = path.substr(start, end - start);
        if (component == "..") {
            if (!components.empty()) components.pop_back();
        } else if (!component.empty() && component != ".") {
            components.push_back(component);
        }
        start = end + 1;
    }
    std::string canonical = slashes == 2 ? "//" : "/";
    for (std::size_t index = 0; index < components.size(); ++index) {
        if (index > 0) canonical.push_back('/');
        canonical.append(components[index]);
    }
    return canonical;
}

std::string normalisedLocation(std::string_view uri) {
    const auto path = pathFromFileUri(uri);
    if (!path) return std::string{uri};
    return kLocalMark + canonicalPath(*path);
}

std::string folderTextFor(std::string_view location) {
    // The mark alone names no path.
    if (location.size() < 2 || location.front() != kLocalMark) return "";
    std::string text{location.substr(1)};
    if (text.back() != '/') text.push_back('/');
    return text;
}

}  // namespace tvl
