#pragma once

#include "platform/file_system.hpp"
#include "posix/atomic_write_calls.hpp"

namespace tvl {

class PosixFileSystem final : public FileSystem {
public:
    explicit PosixFileSystem(const AtomicWriteCalls& calls = systemAtomicWriteCalls()) : calls{calls} {}

    bool isDirectory(const std::string& path) const override;
    bool exists(const std::string& path) const override;
    bool createDirectories(const std::string& path) override;
    std::optional<std::string> readFile(const std::string& path, std::size_t maxBytes) const override;
    std::optional<FileStamp> stampOf(const std::string& path) const override;
    bool writeTextAtomically(const std::string& path, const std::string& text) override;
    bool moveItem(const std::string& source, const std::string& destination) override;
    bool replaceItem(const std::string& destination, const std::string& replacement) override;
    bool removeItem(const std::string& path) override;

private:
    AtomicWriteCalls calls;
};

}  // namespace tvl
