#include "app/app_delegate.hpp"
#include "return/debounce_interval.hpp"

namespace tvl {

namespace {

constexpr double kReturnDelay = 0.12;

}  // namespace

void AppDelegate::scheduleReturn() {
    const Instant now = services.clock.now();
    // Dropped, not queued: a burst of triggers is one return. A clock set
    // back gives a negative interval, which is dropped too.
    if (timeIntervalSince(now, lastHandledAt) < kDebounceInterval) return;
    if (working) return;
    // The click that answers a modal alert activates the program: an answer, not a call to return.
    if (services.alerts.isModalAlertUp()) return;
    lastHandledAt = now;
    services.dispatch.asyncAfter(kReturnDelay, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->performReturn();
    });
}

void AppDelegate::performReturn() {
    // Two delayed steps can be pending at once when the main thread was held up.
    if (working) return;
    working = true;
    services.dispatch.asyncGlobal(QualityOfService::userInitiated,
                                  [weak = weak_from_this(), saved = store.load()] {
                                      if (const auto self = weak.lock()) self->findReturnTarget(saved);
                                  });
}

// On a background thread: reads no field, only the services.
void AppDelegate::findReturnTarget(std::optional<std::string> saved) {
    FinderQueryResult finder;
    // A remembered folder that still exists spares the file-manager query.
    if (!(saved && isDir(*saved))) finder = queryFinderFrontPathDetailed();
    const bool permissionDenied = finder.permissionDenied;
    auto decision = decideTarget({
        .saved = std::move(saved),
        .currentFinder = std::move(finder.path),
        .home = services.process.homeDirectory(),
        .isDirectory = [this](const std::string& path) { return isDir(path); },
    });
    services.dispatch.async([self = shared_from_this(), decision = std::move(decision), permissionDenied] {
        self->completeReturn(decision, permissionDenied);
    });
}

void AppDelegate::completeReturn(const TargetDecision& decision, bool permissionDenied) {
    working = false;
    switch (decision.kind()) {
        case TargetDecision::Kind::newWindow:
            if (permissionDenied) showPermissionAlertOnce();
            // The home folder is taken afresh and never remembered.
            openFolder(services.process.homeDirectory());
            return;
        case TargetDecision::Kind::open:
            // Saved before it is shown, even when unchanged.
            store.save(decision.path());
            openFolder(decision.path());
            return;
    }
}

}  // namespace tvl
