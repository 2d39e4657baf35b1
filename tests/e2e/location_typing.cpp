/*
 * Types a path into the focused window through separate xdotool runs, each finished before the
 * next, so that the keys keep their order.
 */
#include "e2e/location_typing.hpp"

#include <vector>

#include "e2e/child_process.hpp"
#include "e2e/wait.hpp"

namespace tvl::e2e {

bool typeLocation(const Environment& environment, const std::string& path, const std::function<bool()>& arrived,
                  std::chrono::milliseconds patience) {
    const auto keys = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), "xdotool");
        runToEnd({.arguments = std::move(arguments), .environment = environment, .passAsFd3 = -1}, 10s);
    };
    for (int attempt = 0; attempt < 2; ++attempt) {
        keys({"key", "--clearmodifiers", "ctrl+l"});
        keys({"type", "--delay", "10", path});
        keys({"key", "Return"});
        // Only `arrived` decides, not xdotool's exit status; with a patience of 3 s, two failed
        // attempts spend about 6 s here.
        if (waitFor(arrived, patience)) return true;
    }
    return false;
}

}  // namespace tvl::e2e
