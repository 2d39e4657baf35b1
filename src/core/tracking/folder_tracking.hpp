#pragma once

#include <memory>

#include "finder/finder_query.hpp"
#include "platform/dispatch.hpp"
#include "platform/services.hpp"
#include "return/return_flow.hpp"
#include "store/last_folder_store.hpp"

namespace tvl {

// Follows the file manager's front folder every two seconds and remembers it.
// Its fields are touched on the main thread only, which never waits for the file manager.
class FolderTracking final : public std::enable_shared_from_this<FolderTracking> {
public:
    // It stands aside while `returns` has a return in flight.
    static std::shared_ptr<FolderTracking> make(Services services, std::shared_ptr<LastFolderStore> store,
                                                std::shared_ptr<const ReturnFlow> returns);

    // The repeating timer whose every tick is a pass.
    void startTrackingTimer();
    // One pass: asks the file manager without holding the main thread, saves on it.
    void trackFinderFolder();

private:
    FolderTracking(Services services, std::shared_ptr<LastFolderStore> store,
                   std::shared_ptr<const ReturnFlow> returns);

    void completeTrackingPass(const FinderQueryResult& result);

    bool polling = false;
    std::shared_ptr<RepeatingTimer> timer;
    const std::shared_ptr<LastFolderStore> store;
    const std::shared_ptr<const ReturnFlow> returns;
    const Services services;
};

}  // namespace tvl
