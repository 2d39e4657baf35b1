#pragma once

#include <memory>

#include "platform/application.hpp"

namespace tvl {

// NSApplication with a thin Objective-C delegate that forwards each callback,
// and each of the menu's two commands, to the C++ delegate.
class AppKitApplication final : public Application {
public:
    AppKitApplication();
    ~AppKitApplication() override;

    void setDelegate(ApplicationDelegate& delegate) override;
    int run() override;

    void setMainMenu(const Menu& menu) override;
    void terminate() override;
    void bringForward() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

}  // namespace tvl
