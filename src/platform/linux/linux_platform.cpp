#include "platform/linux/linux_platform.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "app/launch_mode.hpp"
#include "platform/linux/local_session.hpp"
#include "platform/linux/session_loader.hpp"

namespace tvl {

LinuxPlatform::LinuxPlatform(int argc, char** argv) : process{argc, argv} {
    // The same rule the launch dispatch applies, asked here only to keep every
    // mode but the normal start (the diagnostic modes, help, version) off the
    // bus and GLib out of their process; the dispatch itself still decides.
    if (launchModeFor(process.arguments()) == LaunchMode::normal) {
        auto load = loadGlibSession(process.arguments(), shownFolders);
        session = std::move(load.session);
        sessionLoadFailures = std::move(load.failures);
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
        std::fputs("tovelin: cannot load its desktop session module (tovelin-session.so); tried:\n", stderr);
        for (const auto& failure : platform->sessionFailures()) std::fprintf(stderr, "  %s\n", failure.c_str());
        std::exit(1);
    }
    return platform;
}

}  // namespace tvl
