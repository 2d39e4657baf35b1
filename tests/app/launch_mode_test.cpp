#include "app/launch_mode.hpp"

#include <gtest/gtest.h>

namespace tvl {
namespace {

TEST(LaunchMode, MatchesWholeArgumentsAnywhereInOrderOfPrecedence) {
    struct Row {
        std::vector<std::string> arguments;
        LaunchMode expected;
    };
    const Row rows[] = {
        {{"/usr/bin/tovelin"}, LaunchMode::normal},
        {{"/usr/bin/tovelin", "--self-test"}, LaunchMode::selfTest},
        {{"/usr/bin/tovelin", "--probe-finder"}, LaunchMode::probeFinder},
        {{"/usr/bin/tovelin", "--probe-finder", "--self-test"}, LaunchMode::selfTest},
        {{"/usr/bin/tovelin", "--self-test", "--probe-finder"}, LaunchMode::selfTest},
        {{"/usr/bin/tovelin", "x", "--self-test", "--self-test"}, LaunchMode::selfTest},
        {{"--probe-finder"}, LaunchMode::probeFinder},
        {{"/usr/bin/tovelin", "--self-test=1"}, LaunchMode::normal},
        {{"/usr/bin/tovelin", "--self-tests", "-self-test", " --self-test"}, LaunchMode::normal},
        {{"/usr/bin/tovelin", "--SELF-TEST", "--Probe-Finder"}, LaunchMode::normal},
        {{"/usr/bin/tovelin", "--probe-finder-now", "x--probe-finder"}, LaunchMode::normal},
        {{}, LaunchMode::normal},
        {{"/usr/bin/tovelin", "--help"}, LaunchMode::help},
        {{"/usr/bin/tovelin", "--version"}, LaunchMode::version},
        {{"/usr/bin/tovelin", "--version", "--help"}, LaunchMode::help},
        {{"/usr/bin/tovelin", "--help", "--probe-finder"}, LaunchMode::probeFinder},
        {{"/usr/bin/tovelin", "--version", "--self-test"}, LaunchMode::selfTest},
        {{"/usr/bin/tovelin", "-h", "-V", "--HELP", "--help=1", "--versions", "help"}, LaunchMode::normal},
        {{"/usr/bin/tovelin", "\xFF", "--self-test\xFF", "\xC0\xAD-help"}, LaunchMode::normal},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::PrintToString(row.arguments));
        EXPECT_EQ(launchModeFor(row.arguments), row.expected);
    }
}

}  // namespace
}  // namespace tvl
