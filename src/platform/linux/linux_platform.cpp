// Placeholder until the GLib layer lands.
#include "platform/platform.hpp"

namespace tvl {
std::unique_ptr<Platform> makePlatform(int, char**) { return nullptr; }
}  // namespace tvl
