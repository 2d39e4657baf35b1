#pragma once

#include <memory>

#include "app/menu_commands.hpp"
#include "tracking/folder_tracking.hpp"
#include "platform/application.hpp"
#include "platform/services.hpp"
#include "return/return_flow.hpp"
#include "store/last_folder_store.hpp"

namespace tvl {

// The application's delegate: hands each callback to the unit that owns it.
// Main thread only.
class AppDelegate final : public ApplicationDelegate {
public:
    // Makes the store, and so resolves the data directory, now.
    static std::shared_ptr<AppDelegate> make(Services services);

    void applicationDidFinishLaunching(const LaunchContext& launch = {}) override;
    bool applicationShouldHandleReopen(const ActivationToken& token = {}) override;
    void applicationDidBecomeActive() override;
    bool applicationShouldTerminateAfterLastWindowClosed() override;
    void menuOpenLast(const ActivationToken& token = {}, CommandOrigin origin = CommandOrigin::anyBusPeer) override;
    void menuOpenNew(const ActivationToken& token = {}, CommandOrigin origin = CommandOrigin::anyBusPeer) override;

private:
    explicit AppDelegate(Services services);

    void launchNormally(const LaunchContext& launch);

    const Services services;
    const std::shared_ptr<LastFolderStore> store;
    const std::shared_ptr<ReturnFlow> returns;
    const std::shared_ptr<FolderTracking> tracking;
    const std::shared_ptr<MenuCommands> commands;
};

}  // namespace tvl
