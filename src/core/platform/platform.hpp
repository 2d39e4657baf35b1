#pragma once

#include <memory>

#include "platform/application.hpp"
#include "platform/services.hpp"

namespace tvl {

// One per process: the application object and the services behind the core.
class Platform {
public:
    virtual ~Platform() = default;
    virtual Application& application() = 0;
    virtual Services services() = 0;
};

// What the launch needs of the platform, as the launch dispatch will decide
// it: the normal start runs the desktop session; every other mode ends the
// process from its launch callback and needs neither the session bus's
// application nor the desktop's libraries.
enum class LaunchNeeds { desktopSession, processOnly };

// Defined once by each platform layer.
std::unique_ptr<Platform> makePlatform(int argc, char** argv, LaunchNeeds needs);

}  // namespace tvl
