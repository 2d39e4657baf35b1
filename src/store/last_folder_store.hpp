#pragma once

#include <optional>
#include <string>
#include <string_view>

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
    // True when "last-folder.txt" now holds the trimmed path. A path that
    // load could not hand back is refused before anything is touched.
    bool save(std::string_view path);

private:
    FileSystem& files;
    const std::string dir;
};

}  // namespace tvl
