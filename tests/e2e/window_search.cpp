#include "e2e/window_search.hpp"

#include <chrono>
#include <optional>

#include "e2e/child_process.hpp"
#include "e2e/wait.hpp"

namespace tvl::e2e {

using namespace std::chrono_literals;

std::vector<std::string> windowsFound(const Environment& environment, const std::vector<std::string>& criteria) {
    std::vector<std::string> arguments{"xdotool", "search"};
    arguments.insert(arguments.end(), criteria.begin(), criteria.end());
    std::vector<std::string> found;
    waitFor(
        [&] {
            const auto search = runToEnd({.arguments = arguments, .environment = environment, .passAsFd3 = -1}, 10s);
            found = linesOf(search.out);
            return search.status == std::optional{0} || (search.status == std::optional{1} && search.err.empty());
        },
        30s);
    return found;
}

}  // namespace tvl::e2e
