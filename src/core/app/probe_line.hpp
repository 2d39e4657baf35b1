#pragma once

#include <optional>
#include <string>

namespace tvl {

// The probe's one line: "FINDER_PATH=" and the front folder, or the prefix
// alone when there is none, or when the path holds a control character: a
// line break in a folder's name would print a second line that anything
// reading the output line by line would take as another answer.
std::string probeLine(const std::optional<std::string>& path);

}  // namespace tvl
