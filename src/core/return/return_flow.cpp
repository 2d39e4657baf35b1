#include "return/return_flow.hpp"

#include "finder/finder_query.hpp"
#include "return/debounce_interval.hpp"
#include "finder/folder_operations.hpp"

namespace tvl {

namespace {

constexpr double kReturnDelay = 0.12;

}  // namespace

std::shared_ptr<ReturnFlow> ReturnFlow::make(Services services, std::shared_ptr<LastFolderStore> store) {
    return std::shared_ptr<ReturnFlow>{new ReturnFlow{services, std::move(store)}};
}

ReturnFlow::ReturnFlow(Services platformServices, std::shared_ptr<LastFolderStore> lastFolder)
    : notice{platformServices}, store{std::move(lastFolder)}, services{platformServices} {}

void ReturnFlow::scheduleReturn(const ActivationToken& token) {
    const Instant now = services.clock.now();
    // Dropped, not queued: a burst of triggers is one return. A clock set
    // back gives a negative interval, which is dropped too.
    // The click that answers a modal alert activates the program: an answer, not a call to return.
    if (timeIntervalSince(now, lastHandledAt) < kDebounceInterval || working || services.alerts.isModalAlertUp()) {
        return services.workspace.discardToken(token);
    }
    lastHandledAt = now;
    services.dispatch.asyncAfter(kReturnDelay, [weak = weak_from_this(), token] {
        if (const auto self = weak.lock()) self->performReturn(token);
    });
}

void ReturnFlow::performReturn(const ActivationToken& token) {
    // Two delayed steps can be pending at once when the main thread was held up.
    if (working) return services.workspace.discardToken(token);
    working = true;
    services.dispatch.asyncGlobal(QualityOfService::userInitiated,
                                  [weak = weak_from_this(), saved = store->load(), token] {
                                      if (const auto self = weak.lock()) self->findReturnTarget(saved, token);
                                  });
}

// On a background thread: reads no field, only the services.
void ReturnFlow::findReturnTarget(std::optional<std::string> saved, const ActivationToken& token) {
    FinderQueryResult finder;
    const auto isFolder = [this](const std::string& path) { return isDir(services.files, path); };
    // A remembered folder that still exists spares the file-manager query.
    if (!(saved && isFolder(*saved))) finder = queryFinderFrontPathDetailed(services.frontFolder);
    const bool permissionDenied = finder.permissionDenied;
    auto decision = decideTarget({
        .saved = std::move(saved),
        .currentFinder = std::move(finder.path),
        .home = services.process.homeDirectory(),
        .isDirectory = isFolder,
    });
    services.dispatch.async([self = shared_from_this(), decision = std::move(decision), permissionDenied, token] {
        self->completeReturn(decision, permissionDenied, token);
    });
}

void ReturnFlow::completeReturn(const TargetDecision& decision, bool permissionDenied, const ActivationToken& token) {
    working = false;
    switch (decision.kind()) {
        case TargetDecision::Kind::newWindow:
            // The home folder is taken afresh and never remembered.
            if (!permissionDenied) return openFolder(services.workspace, services.process.homeDirectory(), token);
            notice.showPermissionAlertOnce();
            notice.openFallbackFolder(services.process.homeDirectory(), token);
            return;
        case TargetDecision::Kind::open:
            // Saved before it is shown, even when unchanged.
            store->save(decision.path());
            openFolder(services.workspace, decision.path(), token);
            return;
    }
}

}  // namespace tvl
