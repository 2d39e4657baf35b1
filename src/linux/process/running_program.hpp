#pragma once

#include <filesystem>
#include <string>
#include <system_error>

namespace tvl {

// The absolute path of the program this process runs, symbolic links
// resolved; empty when the kernel does not say.
inline std::string runningProgram() {
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string{} : program.string();
}

}  // namespace tvl
