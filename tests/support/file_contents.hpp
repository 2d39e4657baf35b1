#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace tvl::test {

// Every byte of the file; empty when there is none.
inline std::string contentsOf(const std::filesystem::path& path) {
    std::ifstream file{path, std::ios::binary};
    return {std::istreambuf_iterator<char>{file}, std::istreambuf_iterator<char>{}};
}

}  // namespace tvl::test
