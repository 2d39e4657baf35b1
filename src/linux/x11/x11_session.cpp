#include "linux/x11/x11_session.hpp"

#include <string_view>

namespace tvl {

namespace {

bool isSet(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

bool isX11Session(const char* display, const char* waylandDisplay, const char* sessionType) {
    // Wins even when a Wayland display is set or there is no display name.
    if (isSet(sessionType) && std::string_view{sessionType} == "x11") return true;
    // An empty value counts as unset.
    return isSet(display) && !isSet(waylandDisplay);
}

}  // namespace tvl
