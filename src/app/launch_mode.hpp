#pragma once

#include <string>
#include <vector>

namespace tvl {

enum class LaunchMode { normal, selfTest, probeFinder };

inline constexpr const char* kSelfTestOption = "--self-test";
inline constexpr const char* kProbeFinderOption = "--probe-finder";

// Whole-argument matches anywhere in the list, the program path included;
// "--self-test" wins over "--probe-finder".
LaunchMode launchModeFor(const std::vector<std::string>& arguments);

}  // namespace tvl
