#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tvl {

enum class LaunchMode { normal, selfTest, probeFinder, help, version };

// The program's options, the one list of them: the launch dispatch matches
// them in this order, and "--help" prints their lines (from which a test
// checks the run command's list).
struct LaunchOption {
    std::string_view name;
    LaunchMode mode;
    // Its lines in "--help", after the name.
    std::array<std::string_view, 3> help;
};

// Whole-argument matches anywhere in the list, the program path included.
// First match wins, in this order. The two diagnostic modes keep their
// meaning whatever else is given, so scripts that call them never change
// behaviour; "--help" and "--version" only take the place of the normal start.
inline constexpr std::array kLaunchOptions{
    LaunchOption{"--self-test",
                 LaunchMode::selfTest,
                 {"check the decision rule and the file store; exit 0 or 1",
                  "(with TVL_DATA_DIR set, the check leaves /missing-path-tvl", "as the last folder kept there)"}},
    LaunchOption{"--probe-finder",
                 LaunchMode::probeFinder,
                 {"print the file manager's front folder (FINDER_PATH=...);",
                  "a folder whose path holds a control character, such as",
                  "a line break, prints as no folder (FINDER_PATH= alone)"}},
    LaunchOption{"--help", LaunchMode::help, {"print this text"}},
    LaunchOption{"--version", LaunchMode::version, {"print the version"}},
};

LaunchMode launchModeFor(const std::vector<std::string>& arguments);

}  // namespace tvl
