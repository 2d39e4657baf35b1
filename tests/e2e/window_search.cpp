/*
 * Runs xdotool as a child process to look up windows, then narrows its ids, where asked, to those
 * in the root window's client list.
 */
#include "e2e/window_search.hpp"

#include <algorithm>
#include <chrono>
#include <optional>

#include "e2e/child_process.hpp"
#include "e2e/wait.hpp"
#include "e2e/x11_windows.hpp"

namespace tvl::e2e {

using namespace std::chrono_literals;

std::vector<std::string> windowsFound(const Environment& environment, const std::vector<std::string>& criteria) {
    std::vector<std::string> arguments{"xdotool", "search"};
    arguments.insert(arguments.end(), criteria.begin(), criteria.end());
    std::vector<std::string> found;
    // Each try replaces `found`, so ids of two searches never mix; once the 30 seconds are up, the
    // last try's output is returned whatever its status.
    waitFor(
        [&] {
            const auto search = runToEnd({.arguments = arguments, .environment = environment, .passAsFd3 = -1}, 10s);
            found = linesOf(search.out);
            return search.status == std::optional{0} || (search.status == std::optional{1} && search.err.empty());
        },
        30s);
    return found;
}

std::vector<std::string> managedWindowsFound(const Environment& environment, const std::vector<std::string>& criteria) {
    auto found = windowsFound(environment, criteria);
    X11Windows display{environment.value("DISPLAY")};
    // Without a display the answer is empty, the same as for no match.
    if (!display.connected()) return {};
    std::vector<std::string> managed;
    for (const auto window : display.windows(display.root(), "_NET_CLIENT_LIST"))
        managed.push_back(std::to_string(window));
    // Ids are compared as decimal text, the form xdotool prints: window 0x200001 is "2097153" on
    // both sides.
    std::erase_if(found,
                  [&](const std::string& window) { return std::ranges::find(managed, window) == managed.end(); });
    return found;
}

}  // namespace tvl::e2e
