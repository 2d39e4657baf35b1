#include "app/app_delegate.hpp"

#include "app/help_text.hpp"
#include "app/launch_mode.hpp"

namespace tvl {

namespace {

constexpr const char* kProbeLinePrefix = "FINDER_PATH=";

}  // namespace

std::shared_ptr<AppDelegate> AppDelegate::make(Services services) {
    return std::shared_ptr<AppDelegate>{new AppDelegate{services}};
}

AppDelegate::AppDelegate(Services platformServices)
    : store{platformServices.files, platformServices.process}, services{platformServices} {}

void AppDelegate::applicationDidFinishLaunching(const LaunchContext& launch) {
    switch (launchModeFor(services.process.arguments())) {
        case LaunchMode::selfTest:
            runSelfTest();
            services.process.exit(0);
            return;
        case LaunchMode::probeFinder:
            services.process.writeLine(kProbeLinePrefix + queryFinderFrontPathDetailed().path.value_or(""));
            services.process.exit(0);
            return;
        case LaunchMode::help:
            for (const auto& line : helpLines()) services.process.writeLine(line);
            services.process.exit(0);
            return;
        case LaunchMode::version:
            services.process.writeLine(versionLine());
            services.process.exit(0);
            return;
        case LaunchMode::normal:
            launchNormally(launch);
            return;
    }
}

void AppDelegate::launchNormally(const LaunchContext& launch) {
    setupMenu();
    // A start made only to deliver a request leaves the opening to that request.
    if (launch.isTrigger) {
        scheduleReturn(launch.token);
    } else {
        services.workspace.discardToken(launch.token);
    }
    startTrackingTimer();
}

bool AppDelegate::applicationShouldHandleReopen(const ActivationToken& token) {
    scheduleReturn(token);
    return true;
}

void AppDelegate::applicationDidBecomeActive() { scheduleReturn(); }

// It has no windows, so closing them can never be a reason to stop.
bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed() { return false; }

}  // namespace tvl
