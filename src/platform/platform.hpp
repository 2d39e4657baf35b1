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

// Defined once by each platform layer.
std::unique_ptr<Platform> makePlatform(int argc, char** argv);

}  // namespace tvl
