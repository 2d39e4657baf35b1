#pragma once

#include <string>
#include <string_view>

namespace tvl {

// A folder location made from a path: the path as given, less any trailing "/"
// (the root stays "/").
inline std::string directoryLocation(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return std::string{path};
}

// The child location of `location` named `component`.
inline std::string appendingPathComponent(std::string_view location, std::string_view component) {
    std::string child{location};
    if (child.empty() || child.back() != '/') child += '/';
    child += component;
    return child;
}

}  // namespace tvl
