// CPU time of one look of the front-location rule, the work a tracking pass
// does under the script service's lock, as the window list grows to 80,000
// locations (as many as the largest reply the program reads can hold), as
// many windows or as the tabs of one window. Each look finds a change in the
// oldest window or the last tab, so that none is cut short.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "linux/file_manager/front_location_tracker.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLooks = 21;

std::string location(int number) { return "file:///home/user/projects/folder-" + std::to_string(number); }

struct Lists {
    std::vector<tvl::FileManagerWindow> before;
    std::vector<tvl::FileManagerWindow> after;
};

Lists manyWindows(int count) {
    Lists lists;
    for (int number = count; number > 0; --number) {
        lists.before.push_back({"/org/freedesktop/FileManager1/window/" + std::to_string(number), {location(number)}});
    }
    lists.after = lists.before;
    lists.after.back().locations = {location(0)};
    return lists;
}

Lists oneWindowOfTabs(int count) {
    Lists lists{{{"/org/freedesktop/FileManager1/window/1", {}}}, {}};
    for (int number = 1; number <= count; ++number) lists.before.front().locations.push_back(location(number));
    lists.after = lists.before;
    lists.after.front().locations.push_back(location(0));
    return lists;
}

// The median of looks that each find the change; -1 when one answers wrongly.
double medianLookMilliseconds(const Lists& lists) {
    std::vector<double> milliseconds;
    for (int look = 0; look < kLooks; ++look) {
        tvl::FrontLocationTracker tracker;
        tracker.front(lists.before, std::nullopt);
        // The script service hands its reply over; the copy is not the look's.
        auto reply = lists.after;
        const auto started = Clock::now();
        const auto front = tracker.front(std::move(reply), std::nullopt);
        milliseconds.push_back(std::chrono::duration<double, std::milli>{Clock::now() - started}.count());
        if (front != location(0)) return -1;
    }
    std::nth_element(milliseconds.begin(), milliseconds.begin() + kLooks / 2, milliseconds.end());
    return milliseconds[kLooks / 2];
}

}  // namespace

int main() {
    for (const int count : {10000, 20000, 40000, 80000}) {
        const double windows = medianLookMilliseconds(manyWindows(count));
        const double tabs = medianLookMilliseconds(oneWindowOfTabs(count));
        if (windows < 0 || tabs < 0) {
            std::printf("front-location look, %d locations: WRONG ANSWER\n", count);
            return 1;
        }
        std::printf(
            "front-location look, %5d locations: %.2f ms as windows (%.0f ns each), %.2f ms as tabs of one "
            "window (goal: linear, far under a tick)\n",
            count, windows, windows * 1e6 / count, tabs);
    }
    return 0;
}
