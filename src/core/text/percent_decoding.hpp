#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tvl {

// `text` with its "%XX" escapes decoded and every other byte kept as it is.
// Nothing when an escape is broken, or decodes to a NUL or to one of
// `forbidden`.
std::optional<std::string> percentDecoded(std::string_view text, std::string_view forbidden = {});

}  // namespace tvl
