// CPU time of one look of the front-location rule on a large window list, the
// work a tracking pass does under the script service's lock: 80,000 locations,
// as many as the largest reply the program reads can hold, as many windows or
// as the tabs of one window.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/linux/front_location_tracker.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLocations = 80000;
constexpr int kLooks = 21;

std::string location(int number) { return "file:///home/user/projects/folder-" + std::to_string(number); }

double medianLookMilliseconds(const std::vector<tvl::FileManagerWindow>& windows) {
    tvl::FrontLocationTracker tracker;
    std::vector<double> milliseconds;
    for (int look = 0; look < kLooks; ++look) {
        // The script service hands its reply over; the copy is not the look's.
        auto reply = windows;
        const auto started = Clock::now();
        tracker.front(std::move(reply), std::nullopt);
        milliseconds.push_back(std::chrono::duration<double, std::milli>{Clock::now() - started}.count());
    }
    std::nth_element(milliseconds.begin(), milliseconds.begin() + kLooks / 2, milliseconds.end());
    return milliseconds[kLooks / 2];
}

}  // namespace

int main() {
    std::vector<tvl::FileManagerWindow> manyWindows;
    for (int number = kLocations; number > 0; --number) {
        manyWindows.push_back({"/org/freedesktop/FileManager1/window/" + std::to_string(number), {location(number)}});
    }
    std::vector<tvl::FileManagerWindow> oneWindowOfTabs{{"/org/freedesktop/FileManager1/window/1", {}}};
    for (int number = 1; number <= kLocations; ++number) oneWindowOfTabs.front().locations.push_back(location(number));

    std::printf("front-location look, %d windows: median %.1f ms (goal: linear, far under a tick)\n", kLocations,
                medianLookMilliseconds(manyWindows));
    std::printf("front-location look, one window of %d tabs: median %.1f ms\n", kLocations,
                medianLookMilliseconds(oneWindowOfTabs));
    return 0;
}
