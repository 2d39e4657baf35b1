#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "posix/posix_file_system.hpp"
#include "support/effect_log.hpp"
#include "text/trimming.hpp"

namespace tvl::test {

// The real file system, recording "save <path>" each time a last-folder file
// is put in place, so tests see saves among the other effects, and every file
// read; faults a test asks for stand in for a disk that fails.
class RecordingFileSystem final : public FileSystem {
public:
    explicit RecordingFileSystem(EffectLog& log) : log{log} {}

    bool isDirectory(const std::string& path) const override {
        return pretendFolders.contains(path) || real.isDirectory(path);
    }
    bool exists(const std::string& path) const override { return real.exists(path); }
    bool createDirectories(const std::string& path) override { return real.createDirectories(path); }
    std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes) const override {
        {
            const std::lock_guard lock{mutex};
            reads.push_back(path);
        }
        if (unreadableFiles.contains(path)) return std::nullopt;
        return real.readFile(path, maxBytes);
    }
    std::optional<FileStamp> stampOf(const std::string& path) const override {
        if (unreadableFiles.contains(path)) return std::nullopt;
        return real.stampOf(path);
    }
    bool writeTextAtomically(const std::string& path, const std::string& text) override {
        if (writesLeft && (*writesLeft)-- <= 0) return false;
        return real.writeTextAtomically(path, text);
    }
    bool moveItem(const std::string& source, const std::string& destination) override {
        return recorded(destination, real.moveItem(source, destination));
    }
    bool replaceItem(const std::string& destination, const std::string& replacement) override {
        return recorded(destination, real.replaceItem(destination, replacement));
    }
    bool removeItem(const std::string& path) override { return real.removeItem(path); }

    // Answered as folders though nothing is there, such as "/missing".
    std::set<std::string> pretendFolders;
    // Never read, whatever is there.
    std::set<std::string> unreadableFiles;
    // How many more writes succeed, as on a disk that fills; no limit when absent.
    std::optional<int> writesLeft;

    // Every path read, in order.
    std::vector<std::string> filesRead() const {
        const std::lock_guard lock{mutex};
        return reads;
    }

private:
    bool recorded(const std::string& destination, bool succeeded) {
        if (succeeded) log.record("save " + trimmed(real.readFile(destination, 1 << 16).value_or("")));
        return succeeded;
    }

    EffectLog& log;
    PosixFileSystem real;
    mutable std::mutex mutex;
    mutable std::vector<std::string> reads;
};

}  // namespace tvl::test
