/*
 * Turns an optional path into one prefixed line, testing that a path is present before looking
 * into it.
 */
#include "app/probe_line.hpp"

#include "text/control_characters.hpp"

namespace tvl {

namespace {

constexpr const char* kProbeLinePrefix = "FINDER_PATH=";

}  // namespace

std::string probeLine(const std::optional<std::string>& path) {
    if (!path || containsControlCharacter(*path)) return kProbeLinePrefix;
    return kProbeLinePrefix + *path;
}

}  // namespace tvl
