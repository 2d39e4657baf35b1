#include "platform/posix/posix_file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "text/utf8.hpp"

namespace tvl {

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : fd{descriptor} {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    int get() const { return fd; }
    // Closing can report a late write error, so the writer asks for it.
    bool close() {
        const int result = ::close(fd);
        fd = -1;
        return result == 0;
    }

private:
    int fd;
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const auto written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

bool PosixFileSystem::isDirectory(const std::string& path) const {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool PosixFileSystem::exists(const std::string& path) const {
    struct stat info {};
    return !path.empty() && ::lstat(path.c_str(), &info) == 0;
}

bool PosixFileSystem::createDirectories(const std::string& path) {
    std::error_code error;
    std::filesystem::create_directories(path, error);
    return !error && isDirectory(path);
}

std::optional<std::string> PosixFileSystem::readText(const std::string& path) const {
    FileDescriptor fd{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    if (fd.get() < 0) return std::nullopt;
    std::string text;
    char buffer[4096];
    for (;;) {
        const auto count = ::read(fd.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        // A directory fails here with EISDIR.
        if (count < 0) return std::nullopt;
        if (count == 0) break;
        text.append(buffer, static_cast<std::size_t>(count));
    }
    if (!isValidUtf8(text)) return std::nullopt;
    return text;
}

bool PosixFileSystem::writeTextAtomically(const std::string& path, const std::string& text) {
    // The temporary file sits beside the target: rename() is atomic only within one file system.
    std::string temporary = path + ".XXXXXX";
    FileDescriptor fd{::mkstemp(temporary.data())};
    if (fd.get() < 0) return false;
    const bool written = ::fchmod(fd.get(), 0644) == 0 && writeAll(fd.get(), text) && ::fsync(fd.get()) == 0;
    if (!fd.close() || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

bool PosixFileSystem::moveItem(const std::string& source, const std::string& destination) {
#if defined(__APPLE__)
    return ::renamex_np(source.c_str(), destination.c_str(), RENAME_EXCL) == 0;
#else
    return ::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, destination.c_str(), RENAME_NOREPLACE) == 0;
#endif
}

bool PosixFileSystem::replaceItem(const std::string& destination, const std::string& replacement) {
    // One rename: the destination holds the old contents or the new, never neither.
    // The directory is not flushed: a power cut may undo the last rename, which
    // leaves the previous, complete file; the data itself was flushed before.
    return ::rename(replacement.c_str(), destination.c_str()) == 0;
}

bool PosixFileSystem::removeItem(const std::string& path) {
    // remove_all removes a symbolic link itself, never what it points to.
    std::error_code error;
    const auto removed = std::filesystem::remove_all(path, error);
    return !error && removed > 0;
}

}  // namespace tvl
