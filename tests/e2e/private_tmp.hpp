#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tvl::e2e {

// `arguments` wrapped so that the program runs in a mount namespace of its
// own whose /tmp is `folder`/tmp, with `folder`, the program's folder (the
// first argument's) and the sanitizers' suppression files still at their own
// paths:
// whatever the program leaves in /tmp stays in `folder`, and never lands
// among what other runs keep in /tmp at the same moment. Nothing where the
// system gives the test no mount namespace.
std::optional<std::vector<std::string>> withPrivateTmp(const std::string& folder,
                                                       const std::vector<std::string>& arguments);

}  // namespace tvl::e2e
