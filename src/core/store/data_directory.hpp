#pragma once

#include <string>

#include "platform/process.hpp"

namespace tvl {

inline constexpr const char* kDataDirectoryVariable = "TVL_DATA_DIR";

// TVL_DATA_DIR itself when set and not empty; else "Tovelin" in the user's
// application-support folder. Creates nothing.
std::string dataDirectory(const Process& process);

}  // namespace tvl
