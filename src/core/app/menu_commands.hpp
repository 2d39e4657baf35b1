#pragma once

#include <memory>
#include <optional>
#include <string>

#include "app/command_debounce.hpp"
#include "platform/activation_token.hpp"
#include "platform/command_origin.hpp"
#include "platform/services.hpp"
#include "return/return_flow.hpp"
#include "store/last_folder_store.hpp"

namespace tvl {

// The main menu and its two commands, each with its own debounce for what
// arrives over the bus; what the user chose runs each time. Main thread only;
// the file manager is asked in the background.
class MenuCommands final : public std::enable_shared_from_this<MenuCommands> {
public:
    // The open-last-folder command lets `returns`'s next trigger through.
    static std::shared_ptr<MenuCommands> make(Services services, std::shared_ptr<LastFolderStore> store,
                                              std::shared_ptr<ReturnFlow> returns);

    void setupMenu();
    void menuOpenLast(const ActivationToken& token = {}, CommandOrigin origin = CommandOrigin::anyBusPeer);
    void menuOpenNew(const ActivationToken& token = {}, CommandOrigin origin = CommandOrigin::anyBusPeer);

private:
    MenuCommands(Services services, std::shared_ptr<LastFolderStore> store, std::shared_ptr<ReturnFlow> returns);

    // Outside the return flow. The saved folder opens at once; the file
    // manager is asked off the main thread, and its folder opens on the answer.
    void forceOpenSaved(const ActivationToken& token);
    void openFrontFolderElseHome(const std::optional<std::string>& finder, const ActivationToken& token);
    // The user's choices made while the file manager was asked, in turn.
    void openLastChosenAgain();
    void openNewWindow(const ActivationToken& token);

    CommandDebounce openLastCommand;
    CommandDebounce newWindowCommand;
    // The open-last-folder command is waiting for the file manager's answer.
    bool openLastPending = false;
    // The user's own open-last-folder choices made meanwhile, each to run
    // once that answer is in, as it would after a wait on the main thread.
    int openLastChosenMeanwhile = 0;
    const std::shared_ptr<LastFolderStore> store;
    const std::shared_ptr<ReturnFlow> returns;
    const Services services;
};

}  // namespace tvl
