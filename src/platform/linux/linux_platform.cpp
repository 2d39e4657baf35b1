#include "platform/linux/linux_platform.hpp"

#include <memory>

#include "platform/linux/glib_silence.hpp"

namespace tvl {

LinuxPlatform::LinuxPlatform(int argc, char** argv) : process{argc, argv}, app{process.arguments()} {}

Application& LinuxPlatform::application() { return app; }

Services LinuxPlatform::services() { return {files, process, workspace, scripts, languages, clock, dispatch}; }

std::unique_ptr<Platform> makePlatform(int argc, char** argv) {
    // First of all: no GLib text may reach standard output or standard error.
    silenceGlib();
    return std::make_unique<LinuxPlatform>(argc, argv);
}

}  // namespace tvl
