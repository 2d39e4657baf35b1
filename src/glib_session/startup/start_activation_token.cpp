#include "glib_session/startup/start_activation_token.hpp"

#include <cstdlib>

#include "glib_session/startup/activation_platform_data.hpp"

namespace tvl {

namespace {

constexpr const char* kActivationTokenVariable = "XDG_ACTIVATION_TOKEN";
constexpr const char* kStartupIdVariable = "DESKTOP_STARTUP_ID";

ActivationToken tokenIn(const char* variable) {
    const char* value = std::getenv(variable);
    return activationTokenFrom(value != nullptr ? value : "");
}

}  // namespace

ActivationToken takeStartActivationToken() {
    // An empty or unusable Wayland token does not hide a good startup id.
    auto token = tokenIn(kActivationTokenVariable);
    if (token.empty()) token = tokenIn(kStartupIdVariable);
    ::unsetenv(kActivationTokenVariable);
    ::unsetenv(kStartupIdVariable);
    return token;
}

}  // namespace tvl
