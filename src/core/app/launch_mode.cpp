#include "app/launch_mode.hpp"

#include <algorithm>

#include "text/text_equality.hpp"

namespace tvl {

LaunchMode launchModeFor(const std::vector<std::string>& arguments) {
    for (const auto& option : kLaunchOptions) {
        // The iterator form: libc++ before version 15 has no std::ranges::any_of.
        if (std::any_of(arguments.begin(), arguments.end(),
                        [&](const std::string& argument) { return textEquals(argument, option.name); })) {
            return option.mode;
        }
    }
    return LaunchMode::normal;
}

}  // namespace tvl
