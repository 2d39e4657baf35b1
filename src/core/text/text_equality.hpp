#pragma once

#include <string_view>

namespace tvl {

// Unicode canonical equivalence and nothing more: case, a trailing "/" and
// compatibility forms such as ligatures still make two texts different.
bool textEquals(std::string_view first, std::string_view second);

}  // namespace tvl
