#include "platform/platform.hpp"

#include "macos/apple_script_service.hpp"
#include "macos/appkit_alert_service.hpp"
#include "macos/appkit_application.hpp"
#include "macos/gcd_dispatch.hpp"
#include "macos/macos_services.hpp"
#include "macos/script_front_folder.hpp"
#include "posix/posix_file_system.hpp"
#include "posix/system_clock.hpp"

namespace tvl {

namespace {

class MacPlatform final : public Platform {
public:
    MacPlatform(int argc, char** argv) : process{argc, argv} {}

    Application& application() override { return app; }
    Services services() override {
        return {files, process, workspace, frontFolder, languages, clock, dispatch, app, alerts};
    }

private:
    AppKitApplication app;
    PosixFileSystem files;
    MacProcess process;
    MacWorkspace workspace;
    AppleScriptService scripts;
    ScriptFrontFolder frontFolder{scripts};
    MacPreferredLanguages languages;
    SystemClock clock;
    GcdDispatch dispatch;
    AppKitAlertService alerts;
};

}  // namespace

// AppKit serves the diagnostic modes as well as the normal start.
std::unique_ptr<Platform> makePlatform(int argc, char** argv, LaunchNeeds) {
    return std::make_unique<MacPlatform>(argc, argv);
}

}  // namespace tvl
