#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace tvl {

// Version 4, upper-case hexadecimal, 8-4-4-4-12.
std::string formatUuidV4(std::array<std::uint8_t, 16> randomBytes);
std::string randomUuidString();

}  // namespace tvl
