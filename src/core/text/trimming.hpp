#pragma once

#include <string>
#include <string_view>

namespace tvl {

// Unicode space, line and paragraph separators, tab, line feed, vertical tab,
// form feed, carriage return and U+0085. Format characters such as U+200B
// and U+FEFF are not white space.
bool isWhitespaceOrNewline(char32_t codePoint);

// Removes white space and line ends at both ends only.
std::string trimmed(std::string_view text);

}  // namespace tvl
