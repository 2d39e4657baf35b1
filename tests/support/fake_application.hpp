#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/application.hpp"
#include "support/effect_log.hpp"

namespace tvl::test {

// Records the menu it is given, activations ("activate") and terminate
// requests ("terminate"), and chooses menu items as a platform would.
class FakeApplication final : public Application {
public:
    explicit FakeApplication(EffectLog& log) : log{log} {}

    // The tests choose items for a delegate of their own: see choose().
    void setDelegate(ApplicationDelegate&) override {}
    int run() override { return 0; }
    void setMainMenu(const Menu& menu) override {
        if (onSetMainMenu) onSetMainMenu();
        ++menusInstalled;
        mainMenu = menu;
    }
    void terminate() override { log.record("terminate"); }
    void bringForward() override { log.record("activate"); }

    // The item of the installed menu's application submenu with this title.
    const MenuItem* item(const std::string& title) const {
        if (!mainMenu) return nullptr;
        for (const auto* candidate : actionItems(*mainMenu)) {
            if (candidate->title == title) return candidate;
        }
        return nullptr;
    }
    // Chooses an item: delivered to `chosenBy` (the delegate) as the platform
    // delivers it, from the bus unless the user chose it in the program's own menu.
    void choose(const MenuItem& item, ApplicationDelegate& chosenBy, CommandOrigin origin = CommandOrigin::anyBusPeer) {
        deliverMenuAction(item.action, chosenBy, *this, {}, origin);
    }

    std::optional<Menu> mainMenu;
    int menusInstalled = 0;
    // Runs as the menu is installed, so a test can look at what was set up before it.
    std::function<void()> onSetMainMenu;

private:
    EffectLog& log;
};

}  // namespace tvl::test
