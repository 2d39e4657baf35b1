#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tvl {

// The path a local file URI names, decoded by GLib's rules so that both ends
// of the bus read a URI alike: "file:" in any letter case, then "///path",
// "//localhost/path" or "/path"; percent escapes decoded. Nothing for another
// scheme or host, a literal "#", an escape that is malformed, a NUL or a "/"
// (which would change where the path's components split), or a "." or ".."
// component spelt with escapes: that URI names no folder, since resolving it
// as text could name another folder than the system would.
std::optional<std::string> pathFromFileUri(std::string_view uri);

// `path` (absolute) resolved textually: "." and ".." components, repeated "/"
// folded, no trailing "/" except the root's. Like GLib, two leading slashes
// stay two, which POSIX leaves to the system; three or more become one.
std::string canonicalPath(std::string_view path);

// One spelling per location, so that locations compare as text: a local
// file's canonical path, marked so that no other URI can spell it, or any
// other URI as given. The file manager may escape a path differently from
// the URI this program showed it.
std::string normalisedLocation(std::string_view uri);

// The front folder's text for a normalised location: a local
// folder's path with a trailing "/", anything else the empty text.
std::string folderTextFor(std::string_view location);

}  // namespace tvl
