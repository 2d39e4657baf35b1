#include "platform/macos/gcd_dispatch.hpp"

#import <Foundation/Foundation.h>
#include <dispatch/dispatch.h>

#include <utility>

namespace tvl {

namespace {

dispatch_block_t blockFor(Work work) {
    // The block owns its copy of the work and runs it once.
    __block Work owned = std::move(work);
    return ^{
      owned();
    };
}

class NSTimerHandle final : public RepeatingTimer {
public:
    explicit NSTimerHandle(NSTimer* timer) : timer{timer} {}
    ~NSTimerHandle() override { [timer invalidate]; }

private:
    NSTimer* timer;
};

}  // namespace

void GcdDispatch::async(Work work) { dispatch_async(dispatch_get_main_queue(), blockFor(std::move(work))); }

void GcdDispatch::asyncAfter(double seconds, Work work) {
    const auto delay = static_cast<int64_t>(seconds * static_cast<double>(NSEC_PER_SEC));
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, delay), dispatch_get_main_queue(), blockFor(std::move(work)));
}

void GcdDispatch::asyncGlobal(QualityOfService qos, Work work) {
    const dispatch_qos_class_t qosClass =
        qos == QualityOfService::userInitiated ? QOS_CLASS_USER_INITIATED : QOS_CLASS_UTILITY;
    dispatch_async(dispatch_get_global_queue(qosClass, 0), blockFor(std::move(work)));
}

std::shared_ptr<RepeatingTimer> GcdDispatch::scheduledTimer(double interval, Work tick) {
    __block Work owned = std::move(tick);
    NSTimer* timer = [NSTimer scheduledTimerWithTimeInterval:interval
                                                     repeats:YES
                                                       block:^(NSTimer* firing) {
                                                         (void)firing;
                                                         owned();
                                                       }];
    return std::make_shared<NSTimerHandle>(timer);
}

}  // namespace tvl
