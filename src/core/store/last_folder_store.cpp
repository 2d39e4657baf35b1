#include "store/last_folder_store.hpp"

#include <chrono>
#include <cstdint>

#include "platform/file_location.hpp"
#include "store/data_directory.hpp"
#include "text/trimming.hpp"
#include "text/utf8.hpp"

namespace tvl {

namespace {

constexpr const char* kLastFolderFileName = "last-folder.txt";
constexpr const char* kTemporaryFileName = "last-folder.tmp";
// A path is at most a few KiB; anything larger is not a last-folder file,
// and must not cost the memory or the time to read it.
constexpr std::size_t kMaxFileSize = 64 * 1024;
// A stamp vouches for the file only when its change is this much older than
// the read that went with it: a later write within the same timestamp tick (2 s
// on the coarsest file systems) could otherwise leave the stamp as it was.
constexpr std::int64_t kStampSettledNanoseconds = 3'000'000'000;

// What load can hand back: UTF-8 without a NUL, which the system would take
// for the end of the path.
bool isPathText(std::string_view text) { return text.find('\0') == std::string_view::npos && isValidUtf8(text); }

}  // namespace

LastFolderStore::LastFolderStore(FileSystem& fileSystem, const Process& process)
    : files{fileSystem}, dir{dataDirectory(process)} {}

std::optional<std::string> LastFolderStore::load() const {
    const auto text = files.readFile(appendingPathComponent(dir, kLastFolderFileName), kMaxFileSize);
    if (!text || !isPathText(*text)) return std::nullopt;
    auto path = trimmed(*text);
    if (path.empty()) return std::nullopt;
    return path;
}

std::optional<std::string> LastFolderStore::loadUnlessUnchanged(Instant now) {
    const auto stamp = files.stampOf(appendingPathComponent(dir, kLastFolderFileName));
    if (stamp && seen && seen->trusted && seen->stamp == *stamp) return seen->path;
    auto path = load();
    if (!stamp) {
        seen.reset();
        return path;
    }
    const auto readAt = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    // A clock set back makes the change look recent: the file is then read each time.
    const bool trusted = stamp->changedNanoseconds < readAt - kStampSettledNanoseconds;
    seen = SeenFile{.stamp = *stamp, .path = path, .trusted = trusted};
    return path;
}

bool LastFolderStore::save(std::string_view path) {
    const auto trimmedPath = trimmed(path);
    if (trimmedPath.empty()) return false;
    // Never written when load could not read it back: the tracking pass
    // would find it missing and write it again on every pass.
    if (!isPathText(trimmedPath) || trimmedPath.size() + 1 > kMaxFileSize) return false;
    if (!files.createDirectories(dir)) return false;
    // Whatever happens next, the file may not be what was last read.
    seen.reset();

    const auto temporary = appendingPathComponent(dir, kTemporaryFileName);
    if (!files.writeTextAtomically(temporary, trimmedPath + "\n")) return false;

    // The last-folder file changes only here, in one step: a move or a
    // replacement, never a removal followed by a write.
    const auto target = appendingPathComponent(dir, kLastFolderFileName);
    if (files.exists(target)) return files.replaceItem(target, temporary);
    return files.moveItem(temporary, target);
}

}  // namespace tvl
