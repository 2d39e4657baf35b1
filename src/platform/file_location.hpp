#pragma once

#include <string>
#include <string_view>

namespace tvl {

// A folder location made from a path: the path as given, less any trailing "/"
// (the root stays "/").
std::string directoryLocation(std::string_view path);

// The child location of `location` named `component`.
std::string appendingPathComponent(std::string_view location, std::string_view component);

}  // namespace tvl
