#include "platform/linux/linux_platform.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/launch_mode.hpp"
#include "platform/linux/local_session.hpp"
#include "platform/linux/session_loader.hpp"

namespace tvl {

LinuxPlatform::LinuxPlatform(int argc, char** argv) : process{argc, argv} {
    // The same rule the launch dispatch applies, asked here only to keep the
    // diagnostic modes off the bus and GLib out of their process; the
    // dispatch itself still decides.
    if (launchModeFor(process.arguments()) == LaunchMode::normal) {
        session = loadGlibSession(process.arguments(), shownFolders);
    } else {
        session = makeLocalSession();
    }
}

Application& LinuxPlatform::application() { return session->application(); }

Services LinuxPlatform::services() {
    return {files,     process, session->workspace(),   scripts, languages, clock, session->dispatch(),
            application(), session->alerts()};
}

std::unique_ptr<Platform> makePlatform(int argc, char** argv) {
    auto platform = std::make_unique<LinuxPlatform>(argc, argv);
    if (!platform->ready()) {
        // A broken installation, not a condition of use: say so and stop.
        std::fputs("tovelin: cannot load its desktop session module (tovelin-session.so)\n", stderr);
        std::exit(1);
    }
    return platform;
}

}  // namespace tvl
