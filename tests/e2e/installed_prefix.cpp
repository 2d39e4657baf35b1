#include "e2e/installed_prefix.hpp"

#include "e2e/environment.hpp"
#include "e2e/programs.hpp"
#include "e2e/wait.hpp"

namespace tvl::e2e {

Finished installBuildTree(const std::string& prefix, const std::string& root, const std::vector<std::string>& options) {
    std::vector<std::string> arguments{kCmakeProgram, "--install", kBuildDirectory, "--prefix", prefix};
    arguments.insert(arguments.end(), options.begin(), options.end());
    return runToEnd({.arguments = arguments, .environment = Environment::isolated(root), .passAsFd3 = -1}, 60s);
}

}  // namespace tvl::e2e
