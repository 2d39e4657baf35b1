#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tvl {

// What tells one version of a file from another without reading it. The
// change time moves with every write, rename or touch, and cannot be set back.
struct FileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t size = 0;
    // Since the epoch, in nanoseconds, as fine as the file system keeps them.
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;

    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// Synchronous file services, callable from any thread. Nothing throws:
// failure is false or an absent value.
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // Exists and is a directory, following symbolic links; the empty path,
    // and a path holding a NUL, are not.
    virtual bool isDirectory(const std::string& path) const = 0;
    // Anything at all is there, a dangling symbolic link included.
    virtual bool exists(const std::string& path) const = 0;
    // With every missing parent; an existing directory is success.
    virtual bool createDirectories(const std::string& path) = 0;
    // The bytes of the regular file at `path` (links followed), as they are;
    // absent when it cannot be read, is anything but a regular file (a FIFO,
    // a device) or holds more than `maxBytes`. Never waits for a writer.
    virtual std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes) const = 0;
    // The stamp of the regular file at `path` (links followed); absent for
    // anything else, or when it cannot be looked at.
    virtual std::optional<FileStamp> stampOf(const std::string& path) const = 0;
    // The file ends up holding exactly `text`, or is left as it was: never
    // half written. Created with the mode the process's umask allows.
    virtual bool writeTextAtomically(const std::string& path, const std::string& text) = 0;
    // Fails when something is already at `destination`, even on file systems
    // that cannot rename without replacing; `source` is gone afterwards.
    virtual bool moveItem(const std::string& source, const std::string& destination) = 0;
    // `destination` gets the contents of `replacement`, which is gone afterwards.
    virtual bool replaceItem(const std::string& destination, const std::string& replacement) = 0;
    // A folder with everything in it; never follows a symbolic link out of the tree.
    virtual bool removeItem(const std::string& path) = 0;
};

}  // namespace tvl
