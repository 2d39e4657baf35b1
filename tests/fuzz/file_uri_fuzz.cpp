// A location URI from the file manager, read as GLib reads it.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "linux/file_manager/file_uri.hpp"

namespace {

// The "." and ".." components of a text split at every "/".
std::size_t dotSegments(std::string_view text) {
    std::size_t count = 0;
    std::size_t start = 0;
    while (start <= text.size()) {
        auto end = text.find('/', start);
        if (end == std::string_view::npos) end = text.size();
        const auto component = text.substr(start, end - start);
        if (component == "." || component == "..") ++count;
        start = end + 1;
    }
    return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string uri{reinterpret_cast<const char*>(data), size};
    // A D-Bus string never holds a NUL, and GLib reads a C string.
    if (uri.find('\0') != std::string::npos) return 0;
    const auto path = tvl::pathFromFileUri(uri);

    if (path) {
        gchar* hostname = nullptr;
        gchar* glibPath = g_filename_from_uri(uri.c_str(), &hostname, nullptr);
        // Where both read a path, it is the same path on the same machine.
        if (glibPath != nullptr &&
            (*path != glibPath || (hostname != nullptr && std::string_view{hostname} != "localhost"))) {
            std::abort();
        }
        g_free(glibPath);
        g_free(hostname);
        // Every dot segment of the path is spelt as one in the URI: none comes from escapes.
        if (dotSegments(*path) != dotSegments(uri)) std::abort();
    }

    const auto location = tvl::normalisedLocation(uri);
    const auto folder = tvl::folderTextFor(location);
    if (path) {
        const auto canonical = tvl::canonicalPath(*path);
        if (tvl::canonicalPath(canonical) != canonical || canonical.empty() || canonical.front() != '/') std::abort();
        if (folder.empty() || folder.back() != '/') std::abort();
    } else if (location != uri || !folder.empty()) {
        std::abort();
    }
    return 0;
}
