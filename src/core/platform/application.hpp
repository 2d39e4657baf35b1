#pragma once

#include "platform/activation_token.hpp"
#include "platform/command_origin.hpp"
#include "platform/menu.hpp"

namespace tvl {

// How the program was started, as the platform saw it.
struct LaunchContext {
    // False when the program was started only to deliver a request that
    // follows (a D-Bus activation for an action, say): that request is then
    // the one trigger, and the start itself opens nothing.
    bool isTrigger = true;
    // The start's own token, when it is a trigger.
    ActivationToken token;
};

// The callbacks the application object delivers, on the main thread, one at
// a time. Each trigger brings its activation token, empty when it had none.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual void applicationDidFinishLaunching(const LaunchContext& launch = {}) = 0;
    virtual bool applicationShouldHandleReopen(const ActivationToken& token = {}) = 0;
    virtual void applicationDidBecomeActive() = 0;
    virtual bool applicationShouldTerminateAfterLastWindowClosed() = 0;
    // The main menu's two commands, and where each came from.
    virtual void menuOpenLast(const ActivationToken& token = {}, CommandOrigin origin = CommandOrigin::anyBusPeer) = 0;
    virtual void menuOpenNew(const ActivationToken& token = {}, CommandOrigin origin = CommandOrigin::anyBusPeer) = 0;
};

class Application {
public:
    virtual ~Application() = default;
    // Not owned: the entry point keeps the delegate for the whole process.
    virtual void setDelegate(ApplicationDelegate& delegate) = 0;
    // The event loop; returns the exit status when it ends.
    virtual int run() = 0;

    // Installs `menu` as the main menu; the application keeps it from then on.
    virtual void setMainMenu(const Menu& menu) = 0;
    // The platform's standard way to end the program: the event loop ends and
    // the process exits with status 0.
    virtual void terminate() = 0;
    // Brings the program to the front, even while another one is active,
    // where the platform lets a program do so; nothing where it does not.
    virtual void bringForward() = 0;
};

// Choosing an item with `action`, as every platform delivers it: the two
// commands reach the delegate with the token that came with the choice and
// where it came from, terminate reaches the application.
inline void deliverMenuAction(MenuAction action, ApplicationDelegate& delegate, Application& application,
                              const ActivationToken& token = {}, CommandOrigin origin = CommandOrigin::anyBusPeer) {
    switch (action) {
        case MenuAction::menuOpenLast:
            delegate.menuOpenLast(token, origin);
            return;
        case MenuAction::menuOpenNew:
            delegate.menuOpenNew(token, origin);
            return;
        case MenuAction::terminate:
            application.terminate();
            return;
        case MenuAction::none:
            return;
    }
}

}  // namespace tvl
