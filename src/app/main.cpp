#include <memory>

#include "app/app_delegate.hpp"
#include "platform/platform.hpp"

namespace {

// Process-wide: set once here and kept until the process ends. The
// application object's link to the delegate does not own it; this does.
std::unique_ptr<tvl::Platform> app;
std::shared_ptr<tvl::AppDelegate> delegate;

}  // namespace

int main(int argc, char** argv) {
    app = tvl::makePlatform(argc, argv);
    // The store, and so the data directory, is settled here, before the event loop starts.
    delegate = tvl::AppDelegate::make(app->services());
    app->application().setDelegate(*delegate);
    app->application().setActivationPolicyRegular();
    return app->application().run();
}
