#include "posix/posix_file_system.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "posix/file_times.hpp"
#include "posix/no_replace_move.hpp"
#include "posix/random_bytes.hpp"

namespace tvl {

namespace {

// The temporary file of an atomic write is the target's name, a dot and
// this many letters or digits, as mkstemp names it.
constexpr std::size_t kTemporarySuffixLength = 6;
constexpr std::string_view kSuffixLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// A name taken every time is not worth more tries.
constexpr int kTemporaryNameAttempts = 32;
// Looked at for leftovers, at most: a data directory holds a handful.
constexpr int kMaxEntriesScanned = 65536;

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : fd{descriptor} {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    int get() const { return fd; }
    // For a caller that closes it itself.
    int release() { return std::exchange(fd, -1); }

private:
    int fd;
};

bool writeAll(const AtomicWriteCalls& calls, int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = calls.write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// The system would read such a path only up to the NUL: another file.
bool isNameable(const std::string& path) { return !path.empty() && path.find('\0') == std::string::npos; }

std::string randomSuffix() {
    std::array<std::uint8_t, kTemporarySuffixLength> bytes{};
    fillWithRandomBytes(bytes);
    std::string suffix;
    for (const auto byte : bytes) suffix += kSuffixLetters[byte % kSuffixLetters.size()];
    return suffix;
}

bool isTemporaryNameOf(std::string_view entry, std::string_view target) {
    if (entry.size() != target.size() + 1 + kTemporarySuffixLength || !entry.starts_with(target) ||
        entry[target.size()] != '.') {
        return false;
    }
    return entry.substr(target.size() + 1).find_first_not_of(kSuffixLetters) == std::string_view::npos;
}

// Removes the temporary files that writes of `path` killed half-way left
// behind, so that at most the one of the last killed write is ever there.
// A write running at this moment in another process loses its file and
// fails; nothing is lost that was in place.
void removeLeftoverTemporaries(const std::filesystem::path& path) {
    const auto parent = path.parent_path().empty() ? std::filesystem::path{"."} : path.parent_path();
    DIR* directory = ::opendir(parent.c_str());
    if (directory == nullptr) return;
    const std::string target = path.filename().string();
    const int fd = ::dirfd(directory);
    for (int scanned = 0; scanned < kMaxEntriesScanned; ++scanned) {
        const dirent* entry = ::readdir(directory);
        if (entry == nullptr) break;
        if (!isTemporaryNameOf(entry->d_name, target)) continue;
        struct stat status {};
        if (::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) {
            ::unlinkat(fd, entry->d_name, 0);
        }
    }
    ::closedir(directory);
}

// A new file beside `path` under a temporary name, with the mode that the
// umask leaves of 0666, as any other program's new file.
int createTemporaryBeside(const std::string& path, std::string& name) {
    for (int attempt = 0; attempt < kTemporaryNameAttempts; ++attempt) {
        name = path + "." + randomSuffix();
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

}  // namespace

bool PosixFileSystem::isDirectory(const std::string& path) const {
    struct stat info {};
    return isNameable(path) && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PosixFileSystem::exists(const std::string& path) const {
    struct stat info {};
    return isNameable(path) && ::lstat(path.c_str(), &info) == 0;
}

bool PosixFileSystem::createDirectories(const std::string& path) {
    if (!isNameable(path)) return false;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return !error && isDirectory(path);
}

std::optional<std::string> PosixFileSystem::readFile(const std::string& path, std::size_t maxBytes) const {
    if (!isNameable(path)) return std::nullopt;
    // Non-blocking: opening a FIFO would otherwise wait for a writer. What
    // was opened is checked again, since the name may have changed since.
    FileDescriptor fd{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
    struct stat status {};
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    if (status.st_size < 0 || static_cast<std::uintmax_t>(status.st_size) > maxBytes) return std::nullopt;
    std::string bytes;
    std::array<char, 4096> buffer;
    // One byte more than allowed tells a file that grew since.
    while (bytes.size() <= maxBytes) {
        const auto count = ::read(fd.get(), buffer.data(), std::min(buffer.size(), maxBytes + 1 - bytes.size()));
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return std::nullopt;
        if (count == 0) return bytes;
        bytes.append(buffer.data(), static_cast<std::size_t>(count));
    }
    return std::nullopt;
}

std::optional<FileStamp> PosixFileSystem::stampOf(const std::string& path) const {
    struct stat status {};
    if (!isNameable(path) || ::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    const auto nanoseconds = [](const timespec& time) {
        return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
    };
    return FileStamp{.device = static_cast<std::uint64_t>(status.st_dev),
                     .inode = static_cast<std::uint64_t>(status.st_ino),
                     .size = static_cast<std::int64_t>(status.st_size),
                     .modifiedNanoseconds = nanoseconds(modificationTime(status)),
                     .changedNanoseconds = nanoseconds(statusChangeTime(status))};
}

bool PosixFileSystem::writeTextAtomically(const std::string& path, const std::string& text) {
    if (!isNameable(path)) return false;
    removeLeftoverTemporaries(path);
    // The temporary file sits beside the target: rename() is atomic only within one file system.
    std::string temporary;
    FileDescriptor fd{createTemporaryBeside(path, temporary)};
    if (fd.get() < 0) return false;
    const bool written = writeAll(calls, fd.get(), text) && calls.fsync(fd.get()) == 0;
    // Closing can report a late write error, so its answer counts too.
    const bool closed = calls.close(fd.release()) == 0;
    if (!closed || !written || calls.rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool PosixFileSystem::moveItem(const std::string& source, const std::string& destination) {
    return isNameable(source) && isNameable(destination) && moveWithoutReplacing(source, destination);
}

bool PosixFileSystem::replaceItem(const std::string& destination, const std::string& replacement) {
    // One rename: the destination holds the old contents or the new, never neither.
    // The directory is not flushed: a power cut may undo the last rename, which
    // leaves the previous, complete file; the data itself was flushed before.
    return isNameable(destination) && isNameable(replacement) &&
           ::rename(replacement.c_str(), destination.c_str()) == 0;
}

bool PosixFileSystem::removeItem(const std::string& path) {
    if (!isNameable(path)) return false;
    // remove_all removes a symbolic link itself, never what it points to.
    std::error_code error;
    const auto removed = std::filesystem::remove_all(path, error);
    return !error && removed > 0;
}

}  // namespace tvl
