#pragma once

#include <string>
#include <vector>

#include "e2e/child_process.hpp"

namespace tvl::e2e {

// The build tree installed under `prefix` with `cmake --install` and its
// further `options`, as a user installs it, run in an environment of its own
// under `root`.
Finished installBuildTree(const std::string& prefix, const std::string& root,
                          const std::vector<std::string>& options = {});

}  // namespace tvl::e2e
