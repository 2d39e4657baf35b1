#pragma once

#include <memory>
#include <optional>
#include <string>

#include "finder/finder_query.hpp"
#include "platform/application.hpp"
#include "platform/clock.hpp"
#include "platform/dispatch.hpp"
#include "platform/services.hpp"
#include "return/target_decision.hpp"
#include "store/last_folder_store.hpp"

namespace tvl {

// Owns all run-time state. Every field is touched on the main thread only;
// background work gets copies and hands its results back to the main queue.
class AppDelegate final : public ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
public:
    // Makes the store, and so resolves the data directory, now.
    static std::shared_ptr<AppDelegate> make(Services services);

    void applicationDidFinishLaunching(const LaunchContext& launch = {}) override;
    bool applicationShouldHandleReopen(const ActivationToken& token = {}) override;
    void applicationDidBecomeActive() override;
    bool applicationShouldTerminateAfterLastWindowClosed() override;
    void menuOpenLast(const ActivationToken& token = {}) override;
    void menuOpenNew(const ActivationToken& token = {}) override;

    // Returns only when every check passed; otherwise ends the process with status 1.
    void runSelfTest();

    // Block the calling thread; safe on any thread, they touch no field.
    FinderQueryResult queryFinderFrontPathDetailed() const;
    std::optional<std::string> queryFinderFrontPath() const;

    // The token goes with the trigger: kept when it is accepted, dropped with it otherwise.
    void scheduleReturn(const ActivationToken& token = {});
    void performReturn(const ActivationToken& token = {});
    void showPermissionAlertOnce();

    void trackFinderFolder();

    void setupMenu();
    // Open at once, on the main thread, outside the return flow.
    void forceOpenSaved(const ActivationToken& token = {});
    void openNewWindow(const ActivationToken& token = {});

    bool isDir(const std::string& path) const;
    void openFolder(const std::string& path, const ActivationToken& token = {});

private:
    explicit AppDelegate(Services services);

    void launchNormally(const LaunchContext& launch);
    void startTrackingTimer();
    void findReturnTarget(std::optional<std::string> saved, const ActivationToken& token);
    void completeReturn(const TargetDecision& decision, bool permissionDenied, const ActivationToken& token);
    void completeTrackingPass(const FinderQueryResult& result);

    LastFolderStore store;
    Instant lastHandledAt = distantPast;
    bool working = false;
    bool polling = false;
    Instant lastPermissionAlertAt = distantPast;
    std::shared_ptr<RepeatingTimer> timer;

    const Services services;
};

}  // namespace tvl
