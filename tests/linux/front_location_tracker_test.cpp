/*
 * Drives a tracker through successive looks at a file manager's windows and checks which location
 * it takes to be in front. Each look passes the current window list, optionally a folder just
 * shown and the window the desktop reports in front, and the tracker compares it with what it kept
 * from earlier looks. The steps of a scenario therefore depend on their order and must share one
 * tracker, while separate scenarios need fresh ones. Window lists run from newest to oldest, and
 * that order settles ties between several changes.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "linux/file_manager/front_location_tracker.hpp"

namespace tvl {
namespace {

// One look at the windows and the answer expected from it. An empty `shown` means no folder was
// shown since the look before, and an empty `front` means there is no location to answer.
struct Step {
    std::vector<FileManagerWindow> windows;
    std::optional<std::string> shown;
    std::optional<std::string> front;
    // With `shown`: the windows right after the file manager took it.
    std::optional<std::vector<FileManagerWindow>> windowsAfterShow = std::nullopt;
};

struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

// Keeps the tables short; it converts to an empty value of whichever optional it stands in.
const std::nullopt_t none = std::nullopt;

// The order of precedence these rows fix: a change since the baseline comes first, then a folder
// just shown if a window lists it, then the previous answer while some window still lists it, and
// last the newest window's first location. The baseline is the previous look, or the windows right
// after the show where those are given.
TEST(FrontLocationTracker, AnswersTheLocationThatChangedMostRecently) {
    // Changes are judged window by window, not over all locations together: when /w/2 goes from b
    // to a while /w/1 already shows a, the answer still becomes a. If several windows changed, the
    // newest one counts. In the first "later return" row, both /w/2 with s and /w/1 with c differ
    // from the previous look, but the list taken after the show already has /w/2 with s, so only
    // the move from a to c is left and c is the answer.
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
         {{{{"/w/1", {"file:///a"}}}, none, "file:///a"}, {{{"/w/1", {"file:///a", "file:///t"}}}, none, "file:///t"}}},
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
         {{{}, none, none}, {{{"/w/1", {}}}, none, none}, {{{"/w/1", {"file:///a"}}}, none, "file:///a"}}},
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
        {"a new window after the show, before the first look",
         {{{{"/w/2", {"file:///o"}}, {"/w/1", {"file:///s"}}}, "file:///s", "file:///o", {{{"/w/1", {"file:///s"}}}}},
          {{{"/w/2", {"file:///o"}}, {"/w/1", {"file:///s"}}}, none, "file:///o"}}},
        {"a navigation in an older window after the show, before the first look",
         {{{{"/w/2", {"file:///s"}}, {"/w/1", {"file:///c"}}},
           "file:///s",
           "file:///c",
           {{{"/w/2", {"file:///s"}}, {"/w/1", {"file:///a"}}}}},
          {{{"/w/2", {"file:///s"}}, {"/w/1", {"file:///c"}}}, none, "file:///c"}}},
        {"nothing done after the show: the folder shown, though a newer window shows another",
         {{{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///s"}}},
           "file:///s",
           "file:///s",
           {{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///s"}}}}},
          {{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///s"}}}, none, "file:///s"}}},
        {"the shown folder's window listed only after the show: it is the change",
         {{{{"/w/2", {"file:///s"}}, {"/w/1", {"file:///a"}}}, "file:///s", "file:///s", {{{"/w/1", {"file:///a"}}}}}}},
        {"the shown folder's window listed late, and a newer window of the user's",
         {{{{"/w/3", {"file:///o"}}, {"/w/2", {"file:///s"}}, {"/w/1", {"file:///a"}}},
           "file:///s",
           "file:///o",
           {{{"/w/1", {"file:///a"}}}}}}},
        {"a later return: a navigation after it wins over its new window",
         {{{{"/w/1", {"file:///a"}}}, none, "file:///a"},
          {{{"/w/2", {"file:///s"}}, {"/w/1", {"file:///c"}}},
           "file:///s",
           "file:///c",
           {{{"/w/2", {"file:///s"}}, {"/w/1", {"file:///a"}}}}},
          {{{"/w/2", {"file:///s"}}, {"/w/1", {"file:///c"}}}, none, "file:///c"}}},
        {"a later return, nothing done after it: the folder shown in its new window",
         {{{{"/w/1", {"file:///a"}}}, none, "file:///a"},
          {{{"/w/2", {"file:///s"}}, {"/w/1", {"file:///a"}}},
           "file:///s",
           "file:///s",
           {{{"/w/2", {"file:///s"}}, {"/w/1", {"file:///a"}}}}},
          {{{"/w/2", {"file:///s"}}, {"/w/1", {"file:///a"}}}, none, "file:///s"}}},
    };
    for (const auto& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // Made anew for each scenario, so that its first step really is a first look with nothing
        // to compare against.
        FrontLocationTracker tracker;
        int number = 0;
        for (const auto& step : scenario.steps) {
            SCOPED_TRACE("step " + std::to_string(++number));
            std::optional<ShownLocation> shown;
            // Without a list of its own the step leaves `windowsAfter` empty, which is not the
            // same as an empty list: that would say no window was open after the show.
            if (step.shown) shown = ShownLocation{.location = *step.shown, .windowsAfter = step.windowsAfterShow};
            EXPECT_EQ(tracker.front(step.windows, shown), step.front);
            // Asked after front(), since it repeats the answer of the latest look and takes no
            // windows itself.
            EXPECT_EQ(tracker.lastFront(), step.front);
        }
    }
}

// The desktop's front window, where it can tell, wins over the guess; which
// of its tabs is active the guess decides among that window's own. Where the
// desktop cannot tell, the guess goes on from the answer the front window gave.
TEST(FrontLocationTracker, TheDesktopsFrontWindowWinsOverTheGuess) {
    // The two variants each differ from `two` in a single location: `navigated` moves /w/2 from b
    // to c, and `tabChanged` turns the second tab of /w/1 from t to u.
    const std::vector<FileManagerWindow> two{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///a", "file:///t"}}};
    const std::vector<FileManagerWindow> navigated{{"/w/2", {"file:///c"}}, {"/w/1", {"file:///a", "file:///t"}}};
    const std::vector<FileManagerWindow> tabChanged{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///a", "file:///u"}}};
    struct Step {
        // A reference, so the lists above must outlive the table.
        const std::vector<FileManagerWindow>& windows;
        std::optional<std::string> shown;
        std::optional<std::string> frontWindow;
        std::optional<std::string> front;
    };
    // With /w/1 in front, neither a show of b nor the move of /w/2 to c displaces a. A front
    // window that is not listed, /w/gone, counts as not known: the guess then sees /w/2 go from c
    // back to b and answers b. In the last two steps u is the tab that changed in /w/1, and it
    // stays the answer on a second look although a is listed first.
    const Step steps[] = {
        {two, none, "/w/1", "file:///a"},        {two, none, none, "file:///a"},
        {two, "file:///b", "/w/1", "file:///a"}, {navigated, none, "/w/1", "file:///a"},
        {two, none, "/w/gone", "file:///b"},     {two, none, "/w/2", "file:///b"},
        {tabChanged, none, "/w/1", "file:///u"}, {tabChanged, none, "/w/1", "file:///u"},
    };
    FrontLocationTracker tracker;
    int number = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE("step " + std::to_string(++number));
        std::optional<ShownLocation> shown;
        if (step.shown) shown = ShownLocation{.location = *step.shown, .windowsAfter = std::nullopt};
        EXPECT_EQ(tracker.front(step.windows, shown, step.frontWindow), step.front);
    }
}

// A source that lists each window's shown tab first says which tab is in
// front: switching back to a tab, which changes nothing else, is followed.
TEST(FrontLocationTracker, ASourceThatListsTheShownTabFirstIsTakenAtItsWord) {
    using Tabs = FrontLocationTracker::Tabs;
    // `firstTab` and `secondTab` hold the same locations and differ only in the order of the tabs
    // of /w/1.
    const std::vector<FileManagerWindow> firstTab{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///a", "file:///t"}}};
    const std::vector<FileManagerWindow> secondTab{{"/w/2", {"file:///b"}}, {"/w/1", {"file:///t", "file:///a"}}};
    const std::vector<FileManagerWindow> noLocation{{"/w/2", {"file:///b"}}, {"/w/1", {}}};
    struct Step {
        const std::vector<FileManagerWindow>& windows;
        std::optional<std::string> frontWindow;
        std::optional<std::string> front;
    };
    // Swapping the tabs of /w/1 moves the answer from a to t and back. In the last step the front
    // window lists no location, so the answer is b, which is both the previous answer and the
    // newest window's location.
    const Step steps[] = {
        {firstTab, "/w/1", "file:///a"}, {secondTab, "/w/1", "file:///t"},  {firstTab, "/w/1", "file:///a"},
        {firstTab, "/w/2", "file:///b"}, {noLocation, "/w/1", "file:///b"},
    };
    FrontLocationTracker tracker;
    int number = 0;
    for (const auto& step : steps) {
        SCOPED_TRACE("step " + std::to_string(++number));
        EXPECT_EQ(tracker.front(step.windows, std::nullopt, step.frontWindow, Tabs::shownFirst), step.front);
    }
}

// Distinct for each number. Number 0 is kept out of the lists of the first look, so it can only be
// answered as the change.
std::string location(int number) { return "file:///home/user/projects/folder-" + std::to_string(number); }

// The change is found however far down the list it is, among windows or
// among one window's tabs; what a look costs at the largest reply the program
// reads is measured in bench/.
TEST(FrontLocationTracker, FollowsTheOldestChangeAmongManyLocations) {
    constexpr int kLocations = 64;
    struct Row {
        const char* name;
        std::vector<FileManagerWindow> before;
        std::vector<FileManagerWindow> after;
        std::string first;
    };
    Row manyWindows{"a navigation in the oldest of many windows", {}, {}, location(kLocations)};
    // Counts down so that /w/64 comes first as the newest window and /w/1 last as the oldest, the
    // one that then navigates.
    for (int number = kLocations; number > 0; --number) {
        manyWindows.before.push_back({"/w/" + std::to_string(number), {location(number)}});
    }
    manyWindows.after = manyWindows.before;
    manyWindows.after.back().locations = {location(0)};

    Row manyTabs{"a new last tab in a window of many", {{"/w/1", {}}}, {}, location(1)};
    for (int number = 1; number <= kLocations; ++number) manyTabs.before.front().locations.push_back(location(number));
    manyTabs.after = manyTabs.before;
    // Becomes the 65th tab, behind 64 unchanged ones.
    manyTabs.after.front().locations.push_back(location(0));

    // Goes through pointers because a braced list of rows would hold const copies, whose window
    // lists could not be moved out below.
    for (auto* row : {&manyWindows, &manyTabs}) {
        SCOPED_TRACE(row->name);
        FrontLocationTracker tracker;
        // This look sets the baseline; without it the next one would be a first look and answer
        // the first location again.
        EXPECT_EQ(tracker.front(std::move(row->before), none), row->first);
        EXPECT_EQ(tracker.front(std::move(row->after), none), location(0));
    }
}

}  // namespace
}  // namespace tvl
