#include "app/launch_mode.hpp"

#include <algorithm>

#include "text/text_equality.hpp"

namespace tvl {

namespace {

bool contains(const std::vector<std::string>& arguments, const char* option) {
    // The iterator form: libc++ before version 15 has no std::ranges::any_of.
    return std::any_of(arguments.begin(), arguments.end(),
                       [&](const std::string& argument) { return textEquals(argument, option); });
}

}  // namespace

LaunchMode launchModeFor(const std::vector<std::string>& arguments) {
    if (contains(arguments, kSelfTestOption)) return LaunchMode::selfTest;
    if (contains(arguments, kProbeFinderOption)) return LaunchMode::probeFinder;
    if (contains(arguments, kHelpOption)) return LaunchMode::help;
    if (contains(arguments, kVersionOption)) return LaunchMode::version;
    return LaunchMode::normal;
}

}  // namespace tvl
