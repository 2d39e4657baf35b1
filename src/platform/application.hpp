#pragma once

namespace tvl {

// The callbacks the application object delivers, on the main thread, one at a time.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching() = 0;
    virtual bool applicationShouldHandleReopen() = 0;
    virtual void applicationDidBecomeActive() = 0;
    virtual bool applicationShouldTerminateAfterLastWindowClosed() = 0;
};

class Application {
public:
    virtual ~Application() = default;
    // Not owned: the entry point keeps the delegate for the whole process.
    virtual void setDelegate(ApplicationDelegate& delegate) = 0;
    virtual void setActivationPolicyRegular() = 0;
    // The event loop; returns the exit status when it ends.
    virtual int run() = 0;
};

}  // namespace tvl
