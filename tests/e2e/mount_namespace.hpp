#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tvl::e2e {

// The start of a command that runs the rest in a mount namespace of its own:
// root may make one; anyone else through a user namespace of their own, where
// the kernel allows one.
std::vector<std::string> unshareMountCommand();

// `arguments` wrapped so that the program runs in a mount namespace of its
// own where `folder` is bound over `target`, which must be a folder: how a
// test puts its own modules where a program loads them from a fixed folder.
// Nothing where the system gives the test no mount namespace.
std::optional<std::vector<std::string>> withFolderBoundOver(const std::string& folder, const std::string& target,
                                                            const std::vector<std::string>& arguments);

}  // namespace tvl::e2e
