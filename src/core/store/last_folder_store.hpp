#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.hpp"
#include "platform/file_system.hpp"
#include "platform/process.hpp"

namespace tvl {

// The one remembered folder, kept as its path and one line feed in
// "last-folder.txt". Main thread only; holds no file open between calls.
class LastFolderStore {
public:
    // Resolves the data directory now, once.
    LastFolderStore(FileSystem& files, const Process& process);

    // The trimmed saved path; absent when there is no readable, non-blank
    // regular file of a sane size holding UTF-8 text without a NUL.
    std::optional<std::string> load() const;
    // What load would answer, read again only when the file's stamp differs
    // from the one seen before the last such read, or when that read was too
    // close to the file's last change to vouch for a later one in the same
    // clock tick. `now` is the time of the call.
    std::optional<std::string> loadUnlessUnchanged(Instant now);
    // True when "last-folder.txt" now holds the trimmed path. A path that
    // load could not hand back is refused before anything is touched.
    bool save(std::string_view path);

private:
    // What the last read by loadUnlessUnchanged found, and the stamp seen before it.
    struct SeenFile {
        FileStamp stamp;
        std::optional<std::string> path;
        bool trusted = false;
    };

    FileSystem& files;
    const std::string dir;
    std::optional<SeenFile> seen;
};

}  // namespace tvl
