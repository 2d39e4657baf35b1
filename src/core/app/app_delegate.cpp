#include "app/app_delegate.hpp"

#include "app/help_text.hpp"
#include "app/launch_mode.hpp"
#include "app/probe_line.hpp"
#include "diag/self_test.hpp"
#include "finder/finder_query.hpp"

namespace tvl {

std::shared_ptr<AppDelegate> AppDelegate::make(Services services) {
    return std::shared_ptr<AppDelegate>{new AppDelegate{services}};
}

AppDelegate::AppDelegate(Services platformServices)
    : services{platformServices}, store{std::make_shared<LastFolderStore>(services.files, services.process)},
      returns{ReturnFlow::make(services, store)}, tracking{FolderTracking::make(services, store, returns)},
      commands{MenuCommands::make(services, store, returns)} {}

void AppDelegate::applicationDidFinishLaunching(const LaunchContext& launch) {
    switch (launchModeFor(services.process.arguments())) {
        case LaunchMode::selfTest:
            runSelfTest(services, *store);
            services.process.exit(0);
            return;
        case LaunchMode::probeFinder:
            services.process.writeLine(probeLine(queryFinderFrontPathDetailed(services.frontFolder).path));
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
    commands->setupMenu();
    // A start made only to deliver a request leaves the opening to that request.
    if (launch.isTrigger) {
        returns->scheduleReturn(launch.token);
    } else {
        services.workspace.discardToken(launch.token);
    }
    tracking->startTrackingTimer();
}

bool AppDelegate::applicationShouldHandleReopen(const ActivationToken& token) {
    returns->scheduleReturn(token);
    return true;
}

void AppDelegate::applicationDidBecomeActive() { returns->scheduleReturn(); }

// It has no windows, so closing them can never be a reason to stop.
bool AppDelegate::applicationShouldTerminateAfterLastWindowClosed() { return false; }

void AppDelegate::menuOpenLast(const ActivationToken& token, CommandOrigin origin) {
    commands->menuOpenLast(token, origin);
}

void AppDelegate::menuOpenNew(const ActivationToken& token, CommandOrigin origin) {
    commands->menuOpenNew(token, origin);
}

}  // namespace tvl
