#include <memory>

#include "app/app_delegate.hpp"
#include "app/launch_mode.hpp"
#include "platform/platform.hpp"

namespace {

// Process-wide: set once here and never destroyed. The program ends by
// leaving its event loop or through the platform's terminate, while a
// background query may still be running; nothing it uses may be freed under
// it. The application object's link to the delegate does not own it; this does.
tvl::Platform* app = nullptr;
std::shared_ptr<tvl::AppDelegate>* delegate = nullptr;

}  // namespace

int main(int argc, char** argv) {
    // Decided once, by the same rule the delegate's launch dispatch applies.
    const auto needs = tvl::launchModeFor({argv, argv + argc}) == tvl::LaunchMode::normal
                           ? tvl::LaunchNeeds::desktopSession
                           : tvl::LaunchNeeds::processOnly;
    app = tvl::makePlatform(argc, argv, needs).release();
    // The store, and so the data directory, is settled here, before the event loop starts.
    delegate = new std::shared_ptr<tvl::AppDelegate>{tvl::AppDelegate::make(app->services())};
    app->application().setDelegate(**delegate);
    return app->application().run();
}
