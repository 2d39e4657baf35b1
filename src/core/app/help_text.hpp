#pragma once

#include <string>
#include <vector>

namespace tvl {

// What "--help" prints, one line each.
std::vector<std::string> helpLines();

// What "--version" prints: the program's name and the version it was built as.
std::string versionLine();

}  // namespace tvl
