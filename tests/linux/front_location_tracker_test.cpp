#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/linux/front_location_tracker.hpp"

namespace tvl {
namespace {

struct Step {
    std::vector<FileManagerWindow> windows;
    std::optional<std::string> shown;
    std::optional<std::string> front;
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

const std::nullopt_t none = std::nullopt;

TEST(FrontLocationTracker, AnswersTheLocationThatChangedMostRecently) {
    const Scenario scenarios[] = {
        {"first look: the newest window's first location",
         {{{{"/w/2", {"file:///b", "file:///c"}}, {"/w/1", {"file:///a"}}}, none, "file:///b"}}},
        {"a new window",
         {{{{"/w/1", {"file:///a"}}}, none, "file:///a"},
          {{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///a"}}}, none, "file:///b"}}},
        {"a navigation in an older window, then nothing changes",
         {{{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///a"}}}, none, "file:///b"},
          {{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///c"}}}, none, "file:///c"},
          {{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///c"}}}, none, "file:///c"}}},
        {"a new tab",
         {{{{"/w/1", {"file:///a"}}}, none, "file:///a"},
          {{{"/w/1", {"file:///a", "file:///t"}}}, none, "file:///t"}}},
        {"a navigation to a folder another window shows still counts",
         {{{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///a"}}}, none, "file:///b"},
          {{{"/w/2", {"file:///a"}}, {"/w/1", {"file:///a"}}}, none, "file:///a"},
          {{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///a"}}}, none, "file:///b"}}},
        {"the answer's window closes: the newest window's first location",
         {{{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///a"}}}, none, "file:///b"},
          {{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///c"}}}, none, "file:///c"},
          {{{"/w/2", {"file:///b"}}}, none, "file:///b"}}},
        {"a tab closes: the answer stays while another window shows it",
         {{{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///a"}}}, none, "file:///b"},
          {{{"/w/2", {"file:///a"}}, {"/w/1", {"file:///a", "file:///b"}}}, none, "file:///a"},
          {{{"/w/2", {"file:///a"}}, {"/w/1", {"file:///b"}}}, none, "file:///a"}}},
        {"no window, then one",
         {{{}, none, none},
          {{{"/w/1", {}}}, none, none},
          {{{"/w/1", {"file:///a"}}}, none, "file:///a"}}},
        {"a folder just shown wins while nothing changes",
         {{{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///a"}}}, none, "file:///b"},
          {{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///a"}}}, "file:///a", "file:///a"},
          {{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///a"}}}, none, "file:///a"}}},
        {"first look: a folder just shown wins over the newest window",
         {{{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///a"}}}, "file:///a", "file:///a"},
          {{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///a"}}}, none, "file:///a"}}},
        {"a change since the last look wins over a folder just shown",
         {{{{"/w/1", {"file:///a"}}}, none, "file:///a"},
          {{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///a"}}}, "file:///a", "file:///b"},
          {{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///a"}}}, none, "file:///b"}}},
        {"a folder just shown in a new window is the change",
         {{{{"/w/1", {"file:///a"}}}, none, "file:///a"},
          {{{"/w/2", {"file:///s"}}, {"/w/1", {"file:///a"}}}, "file:///s", "file:///s"}}},
        {"a folder just shown counts only once its window is open, as a new window",
         {{{{"/w/1", {"file:///a"}}}, none, "file:///a"},
          {{{"/w/1", {"file:///a"}}}, "file:///s", "file:///a"},
          {{{"/w/2", {"file:///s"}}, {"/w/1", {"file:///a"}}}, none, "file:///s"}}},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        FrontLocationTracker tracker;
        int number = 0;
        for (const auto& step : scenario.steps) {
            SCOPED_TRACE("step " + std::to_string(++number));
            EXPECT_EQ(tracker.front(step.windows, step.shown), step.front);
            EXPECT_EQ(tracker.lastFront(), step.front);
        }
    }
}

}  // namespace
}  // namespace tvl
