/*
 * Puts each combination of the two startup variables in the environment, takes the token and
 * checks that both variables are gone afterwards, whichever of them supplied it.
 */
#include "glib_session/startup/start_activation_token.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "linux/scoped_variable.hpp"

namespace tvl {
namespace {

TEST(StartActivationToken, PrefersTheWaylandTokenAndLeavesNeitherForChildren) {
    struct Row {
        const char* wayland;
        const char* x11;
        const char* token;
    };
    const Row rows[] = {
        {"wayland-1", "x11_TIME1", "wayland-1"},
        {nullptr, "x11_TIME2", "x11_TIME2"},
        {"wayland-3", nullptr, "wayland-3"},
        // Empty, or no token at all: the startup id still counts.
        {"", "x11_TIME4", "x11_TIME4"},
        {"not a token", "x11_TIME5", "x11_TIME5"},
        {"", "", ""},
        {nullptr, nullptr, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string{row.wayland ? row.wayland : "(unset)"} + " / " + (row.x11 ? row.x11 : "(unset)"));
        // A null value unsets the variable, so a row does not depend on what the test was started
        // with. The guards put the outer values back at the end of each pass, although the call
        // has removed both variables by then.
        const test::ScopedVariable wayland{"XDG_ACTIVATION_TOKEN", row.wayland};
        const test::ScopedVariable x11{"DESKTOP_STARTUP_ID", row.x11};
        EXPECT_EQ(takeStartActivationToken().text(), row.token);
        EXPECT_EQ(std::getenv("XDG_ACTIVATION_TOKEN"), nullptr);
        EXPECT_EQ(std::getenv("DESKTOP_STARTUP_ID"), nullptr);
    }
}

}  // namespace
}  // namespace tvl
