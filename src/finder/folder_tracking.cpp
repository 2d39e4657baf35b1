#include "app/app_delegate.hpp"
#include "text/text_equality.hpp"

namespace tvl {

namespace {

constexpr double kTrackingInterval = 2.0;

}  // namespace

void AppDelegate::startTrackingTimer() {
    timer = services.dispatch.scheduledTimer(kTrackingInterval, [weak = weak_from_this()] {
        if (const auto self = weak.lock()) self->trackFinderFolder();
    });
}

void AppDelegate::trackFinderFolder() {
    // A tick during a pass is dropped, not queued; a return has the right of way.
    if (polling) return;
    if (working) return;
    polling = true;
    services.dispatch.asyncGlobal(QualityOfService::utility, [weak = weak_from_this()] {
        const auto self = weak.lock();
        if (!self) return;
        auto result = self->queryFinderFrontPathDetailed();
        self->services.dispatch.async(
            [self, result = std::move(result)] { self->completeTrackingPass(result); });
    });
}

void AppDelegate::completeTrackingPass(const FinderQueryResult& result) {
    polling = false;
    if (!result.path || !isDir(*result.path)) return;
    // Rewritten only when it differs: staying in one folder writes nothing.
    if (const auto saved = store.load(); saved && textEquals(*saved, *result.path)) return;
    store.save(*result.path);
}

}  // namespace tvl
