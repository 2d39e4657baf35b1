#pragma once

#include <cstdint>
#include <span>

namespace tvl {

// Fills `bytes` from the system's entropy source.
void fillWithRandomBytes(std::span<std::uint8_t> bytes);

}  // namespace tvl
