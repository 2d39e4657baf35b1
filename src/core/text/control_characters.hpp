#pragma once

#include <string_view>

namespace tvl {

// A C0 control character (U+0000 to U+001F: line feed, carriage return, tab
// and the rest) or DEL (U+007F) anywhere in the text. Bytes of UTF-8
// sequences are never taken for one.
bool containsControlCharacter(std::string_view text);

}  // namespace tvl
