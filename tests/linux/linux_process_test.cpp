/*
 * Checks how the data folder follows from XDG_DATA_HOME and HOME. A table first drives xdgDataHome
 * with plain values; then LinuxProcess is asked under changing environment variables, to show that
 * it applies the same rule to their current values.
 */
#include "linux/process/linux_process.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "linux/scoped_variable.hpp"

namespace tvl {
namespace {

struct DataHomeCase {
    const char* name;
    // No value means the variable is not set, which differs from set but empty; both are expected
    // to fall back to the home folder.
    std::optional<std::string> xdgDataHome;
    const char* home;
    const char* expected;
};

TEST(XdgDataHome, IsTheVariableOnlyWhenItIsAnAbsolutePath) {
    // The fallback joins with exactly one slash, whether or not the home ends in one: "/home/ana/"
    // gives "/home/ana/.local/share" and "/" gives "/.local/share".
    const std::vector<DataHomeCase> cases{
        {"not set", std::nullopt, "/home/ana", "/home/ana/.local/share"},
        {"empty", "", "/home/ana", "/home/ana/.local/share"},
        {"relative, which XDG says to ignore", "data", "/home/ana", "/home/ana/.local/share"},
        {"relative with a dot", "./share", "/home/ana", "/home/ana/.local/share"},
        {"absolute", "/srv/ana data", "/home/ana", "/srv/ana data"},
        {"absolute, trailing slash kept", "/srv/data/", "/home/ana", "/srv/data/"},
        {"home with a trailing slash", std::nullopt, "/home/ana/", "/home/ana/.local/share"},
        {"home at the root", std::nullopt, "/", "/.local/share"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        EXPECT_EQ(xdgDataHome(testCase.xdgDataHome, testCase.home), testCase.expected);
    }
}

TEST(LinuxProcess, AnswersTheDataHomeOfTheEnvironmentAtEachCall) {
    char program[] = "tovelin";
    char* argv[] = {program, nullptr};
    // Made before the variables are set, so the answers below can only come from reading the
    // environment at the call.
    const LinuxProcess process{1, argv};
    const test::ScopedVariable home{"HOME", "/home/ana"};
    {
        const test::ScopedVariable dataHome{"XDG_DATA_HOME", "/srv/data"};
        EXPECT_EQ(process.applicationSupportDirectories(), std::vector<std::string>{"/srv/data"});
    }
    // A relative value is ignored, so this second answer must come from HOME.
    const test::ScopedVariable dataHome{"XDG_DATA_HOME", "relative"};
    EXPECT_EQ(process.applicationSupportDirectories(), std::vector<std::string>{"/home/ana/.local/share"});
}

}  // namespace
}  // namespace tvl
