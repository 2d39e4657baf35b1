#include "linux/linux_platform.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <utility>

#include "linux/session/local_session.hpp"
#include "linux/session/session_loader.hpp"

namespace tvl {

LinuxPlatform::LinuxPlatform(int argc, char** argv, LaunchNeeds needs) : process{argc, argv} {
    // Every mode but the normal start (the diagnostic modes, help, version)
    // stays off the bus and keeps GLib out of its process.
    if (needs == LaunchNeeds::desktopSession) {
        auto load = loadGlibSession(process.arguments(), shownFolders);
        session = std::move(load.session);
        sessionLoadFailures = std::move(load.failures);
    } else {
        session = makeLocalSession();
    }
    if (session) frontFolder.waitOnMainLoop(session->mainLoopWaits(), &session->dispatch());
}

LinuxPlatform::~LinuxPlatform() {
    // A call waiting on the main loop goes before the loop does.
    frontFolder.waitOnMainLoop(nullptr, nullptr);
}

Application& LinuxPlatform::application() { return session->application(); }

Services LinuxPlatform::services() {
    return {files,         process,          session->workspace(), frontFolder, languages, clock, session->dispatch(),
            application(), session->alerts()};
}

std::unique_ptr<Platform> makePlatform(int argc, char** argv, LaunchNeeds needs) {
    auto platform = std::make_unique<LinuxPlatform>(argc, argv, needs);
    if (!platform->ready()) {
        // A broken installation, not a condition of use: say so and stop.
        std::fputs("tovelin: cannot load its desktop session module (tovelin-session.so); tried:\n", stderr);
        for (const auto& failure : platform->sessionFailures()) std::fprintf(stderr, "  %s\n", failure.c_str());
        std::exit(1);
    }
    return platform;
}

}  // namespace tvl
