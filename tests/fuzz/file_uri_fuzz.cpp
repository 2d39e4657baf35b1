// A location URI from the file manager, read as GLib reads it.
#include <glib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/linux/file_uri.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string uri{reinterpret_cast<const char*>(data), size};
    // A D-Bus string never holds a NUL, and GLib reads a C string.
    if (uri.find('\0') != std::string::npos) return 0;
    const auto path = tvl::pathFromFileUri(uri);

    if (path) {
        gchar* hostname = nullptr;
        gchar* glibPath = g_filename_from_uri(uri.c_str(), &hostname, nullptr);
        // Where both read a path, it is the same path on the same machine.
        if (glibPath != nullptr && (*path != glibPath || (hostname != nullptr && std::string_view{hostname} != "localhost"))) {
            std::abort();
        }
        g_free(glibPath);
        g_free(hostname);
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
