#include "store/last_folder_store.hpp"

#include "platform/file_location.hpp"
#include "store/data_directory.hpp"
#include "text/trimming.hpp"

namespace tvl {

namespace {

constexpr const char* kLastFolderFileName = "last-folder.txt";
constexpr const char* kTemporaryFileName = "last-folder.tmp";

}  // namespace

LastFolderStore::LastFolderStore(FileSystem& fileSystem, const Process& process)
    : files{fileSystem}, dir{dataDirectory(process)} {}

std::optional<std::string> LastFolderStore::load() const {
    const auto text = files.readText(appendingPathComponent(dir, kLastFolderFileName));
    if (!text) return std::nullopt;
    auto path = trimmed(*text);
    if (path.empty()) return std::nullopt;
    return path;
}

bool LastFolderStore::save(std::string_view path) {
    const auto trimmedPath = trimmed(path);
    if (trimmedPath.empty()) return false;
    if (!files.createDirectories(dir)) return false;

    const auto temporary = appendingPathComponent(dir, kTemporaryFileName);
    if (!files.writeTextAtomically(temporary, trimmedPath + "\n")) return false;

    // The last-folder file changes only here, in one step: a move or a
    // replacement, never a removal followed by a write.
    const auto target = appendingPathComponent(dir, kLastFolderFileName);
    if (files.exists(target)) return files.replaceItem(target, temporary);
    return files.moveItem(temporary, target);
}

}  // namespace tvl
