/*
 * Replays short timelines of provides and clicks against a ProvidedActivationToken and checks
 * which token each click takes and which ones end up in the discard callback. Each row starts with
 * a new object, so no token carries over between rows. The time is passed in with every call,
 * which lets the rows hit the edge of the lifetime exactly without waiting.
 */
#include "glib_session/tray/provided_activation_token.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tvl {
namespace {

// Times are in microseconds. The rows put the lifetime at two seconds inclusive: a click at
// 2'000'000 still takes the token, one at 2'000'001 gets nothing.
constexpr std::int64_t kSecond = 1'000'000;

// Each step at its time: a peer provides a token, or clicks and takes what it is given.
struct Step {
    std::int64_t at;
    const char* peer;
    // Provided when set; else a click.
    const char* provides = nullptr;
    // Empty means the click must get no token, so a bare {time, peer} is a click that takes
    // nothing.
    std::string takes = "";
};

TEST(ProvidedActivationToken, GoesOnlyToItsProvidersNextClickWithinItsLifetime) {
    struct Row {
        const char* name;
        std::vector<Step> steps;
        std::vector<std::string> discarded;
    };
    const Row rows[] = {
        {"the provider's click takes it, once",
         {{0, ":1.5", "panel-1"}, {kSecond, ":1.5", nullptr, "panel-1"}, {kSecond, ":1.5"}},
         {}},
        {"at the end of its lifetime, still its click's",
         {{0, ":1.5", "panel-1"}, {2 * kSecond, ":1.5", nullptr, "panel-1"}},
         {}},
        {"later, a click that never came: discarded", {{0, ":1.5", "panel-1"}, {2 * kSecond + 1, ":1.5"}}, {"panel-1"}},
        {"another peer's click takes nothing and leaves it to its provider",
         {{0, ":1.5", "panel-1"}, {kSecond, ":1.66"}, {kSecond, ":1.5", nullptr, "panel-1"}},
         {}},
        {"a token another peer provided is not the host's",
         {{0, ":1.66", "forged"}, {kSecond, ":1.5"}, {kSecond, ":1.66", nullptr, "forged"}},
         {}},
        {"a second one replaces the first, which is discarded",
         {{0, ":1.5", "first"}, {kSecond, ":1.5", "second"}, {kSecond, ":1.5", nullptr, "second"}},
         {"first"}},
        {"a peer with no name provides for no click", {{0, "", "nameless"}, {kSecond, ""}}, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> discarded;
        // `discarded` is declared first because the callback refers to it and must not outlive it.
        ProvidedActivationToken provided{[&](const ActivationToken& token) {
            if (!token.empty()) discarded.push_back(token.text());
        }};
        for (const auto& step : row.steps) {
            if (step.provides != nullptr) {
                provided.provide(step.peer, ActivationToken{step.provides}, step.at);
            } else {
                EXPECT_EQ(provided.takeFor(step.peer, step.at).text(), step.takes) << step.peer << " at " << step.at;
            }
        }
        // Compared while `provided` is still alive, so nothing its destructor does can count
        // towards the row.
        EXPECT_EQ(discarded, row.discarded);
    }
}

}  // namespace
}  // namespace tvl
