#pragma once

#include <string>
#include <vector>

namespace tvl {

enum class LaunchMode { normal, selfTest, probeFinder, help, version };

inline constexpr const char* kSelfTestOption = "--self-test";
inline constexpr const char* kProbeFinderOption = "--probe-finder";
inline constexpr const char* kHelpOption = "--help";
inline constexpr const char* kVersionOption = "--version";

// Whole-argument matches anywhere in the list, the program path included.
// First match wins, in this order: "--self-test", "--probe-finder", "--help",
// "--version". The two diagnostic modes keep their meaning whatever else is
// given, so scripts that call them never change behaviour; "--help" and
// "--version" only take the place of the normal start.
LaunchMode launchModeFor(const std::vector<std::string>& arguments);

}  // namespace tvl
