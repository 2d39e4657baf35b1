#include "app/app_delegate.hpp"

namespace tvl {

namespace {

// Triggers closer together than this are one return.
constexpr double kDebounceInterval = 0.9;
constexpr double kReturnDelay = 0.12;

}  // namespace

void AppDelegate::scheduleReturn(const ActivationToken& token) {
    const Instant now = services.clock.now();
    // Dropped, not queued: a burst of triggers is one return. A clock set
    // back gives a negative interval, which is dropped too.
    if (timeIntervalSince(now, lastHandledAt) < kDebounceInterval || working) {
        return services.workspace.discardToken(token);
    }
    lastHandledAt = now;
    services.dispatch.asyncAfter(kReturnDelay, [weak = weak_from_this(), token] {
        if (const auto self = weak.lock()) self->performReturn(token);
    });
}

void AppDelegate::performReturn(const ActivationToken& token) {
    // Two delayed steps can be pending at once when the main thread was held up.
    if (working) return services.workspace.discardToken(token);
    working = true;
    services.dispatch.asyncGlobal(QualityOfService::userInitiated,
                                  [weak = weak_from_this(), saved = store.load(), token] {
                                      if (const auto self = weak.lock()) self->findReturnTarget(saved, token);
                                  });
}

// On a background thread: reads no field, only the services.
void AppDelegate::findReturnTarget(std::optional<std::string> saved, const ActivationToken& token) {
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
    services.dispatch.async([self = shared_from_this(), decision = std::move(decision), permissionDenied, token] {
        self->completeReturn(decision, permissionDenied, token);
    });
}

void AppDelegate::completeReturn(const TargetDecision& decision, bool permissionDenied,
                                 const ActivationToken& token) {
    working = false;
    switch (decision.kind()) {
        case TargetDecision::Kind::newWindow:
            if (permissionDenied) showPermissionAlertOnce();
            // The home folder is taken afresh and never remembered.
            openFolder(services.process.homeDirectory(), token);
            return;
        case TargetDecision::Kind::open:
            // Saved before it is shown, even when unchanged.
            store.save(decision.path());
            openFolder(decision.path(), token);
            return;
    }
}

}  // namespace tvl
