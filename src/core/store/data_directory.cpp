#include "store/data_directory.hpp"

#include "platform/file_location.hpp"

namespace tvl {

std::string dataDirectory(const Process& process) {
    // Used unchanged: no trimming, no expansion, no "Tovelin" appended.
    if (const auto value = process.environmentValue(kDataDirectoryVariable); value && !value->empty()) {
        return directoryLocation(*value);
    }
    const auto supportDirectories = process.applicationSupportDirectories();
    const std::string support = supportDirectories.empty()
                                    ? directoryLocation(process.homeDirectory() + "/Library/Application Support")
                                    : directoryLocation(supportDirectories.front());
    return appendingPathComponent(support, "Tovelin");
}

}  // namespace tvl
