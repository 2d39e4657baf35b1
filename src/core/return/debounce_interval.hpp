#pragma once

namespace tvl {

// Triggers of one kind closer together than this count as one.
inline constexpr double kDebounceInterval = 0.9;

}  // namespace tvl
