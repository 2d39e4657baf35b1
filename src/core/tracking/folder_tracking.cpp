#include "tracking/folder_tracking.hpp"

#include "finder/folder_operations.hpp"
#include "text/text_equality.hpp"

namespace tvl {

namespace {

constexpr double kTrackingInterval = 2.0;

}  // namespace

std::shared_ptr<FolderTracking> FolderTracking::make(Services services, std::shared_ptr<LastFolderStore> store,
                                                     std::shared_ptr<const ReturnFlow> returns) {
    return std::shared_ptr<FolderTracking>{new FolderTracking{services, std::move(store), std::move(returns)}};
}

FolderTracking::FolderTracking(Services platformServices, std::shared_ptr<LastFolderStore> lastFolder,
                               std::shared_ptr<const ReturnFlow> returnFlow)
    : store{std::move(lastFolder)}, returns{std::move(returnFlow)}, services{platformServices} {}

void FolderTracking::startTrackingTimer() {
    timer = services.dispatch.scheduledTimer(kTrackingInterval, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->trackFinderFolder();
    });
}

void FolderTracking::trackFinderFolder() {
    // A tick during a pass is dropped, not queued; a return has the right of way.
    if (polling) return;
    if (returns->isReturnInFlight()) return;
    polling = true;
    if (services.frontFolder.asksOnMainLoop()) {
        services.frontFolder.askFrontFolderOnMainLoop([weak = weak_from_this()](const FrontFolderAnswer& answer) {
            if (const auto self = weak.lock()) self->completeTrackingPass(finderQueryResultFrom(answer));
        });
        return;
    }
    services.dispatch.asyncGlobal(QualityOfService::utility, [weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        auto result = queryFinderFrontPathDetailed(self->services.frontFolder);
        self->services.dispatch.async([self, result = std::move(result)] { self->completeTrackingPass(result); });
    });
}

void FolderTracking::completeTrackingPass(const FinderQueryResult& result) {
    polling = false;
    if (!result.path) return;
    // Rewritten only when it differs: staying in one folder writes nothing.
    // Read only when its stamp changed: a file changed behind the program's
    // back is still seen, at the cost of one stat a pass.
    const auto saved = store->loadUnlessUnchanged(services.clock.now());
    if (saved && textEquals(*saved, *result.path)) return;
    // Looked at only before a save: a folder already saved is left as it is either way.
    if (!isDir(services.files, *result.path)) return;
    store->save(*result.path);
}

}  // namespace tvl
