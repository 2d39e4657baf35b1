#include "platform/file_location.hpp"

namespace tvl {

std::string directoryLocation(std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return std::string{path};
}

std::string appendingPathComponent(std::string_view location, std::string_view component) {
    std::string child{location};
    if (child.empty() || child.back() != '/') child += '/';
    child += component;
    return child;
}

}  // namespace tvl
