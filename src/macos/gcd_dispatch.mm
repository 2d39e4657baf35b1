#include "macos/gcd_dispatch.hpp"

#import <Foundation/Foundation.h>
#include <dispatch/dispatch.h>

#include <utility>

namespace tvl {

namespace {

dispatch_block_t blockFor(Work work) {
    // The block owns its copy of the work and runs it once.
    __block Work owned = std::move(work);
    return ^{ owned(); };
}

class NSTimerHandle final : public RepeatingTimer {
public:
    NSTimerHandle(NSTimer* timer, id<NSObject> activity) : timer{timer}, activity{activity} {}
    ~NSTimerHandle() override {
        [timer invalidate];
        [[NSProcessInfo processInfo] endActivity:activity];
    }

    NSTimerHandle(const NSTimerHandle&) = delete;
    NSTimerHandle& operator=(const NSTimerHandle&) = delete;

private:
    NSTimer* timer;
    id<NSObject> activity;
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
    @autoreleasepool {
        __block Work owned = std::move(tick);
        NSTimer* timer = [NSTimer timerWithTimeInterval:interval
                                                repeats:YES
                                                  block:^(NSTimer* firing) {
                                                    (void)firing;
                                                    owned();
                                                  }];
        // Lets macOS fire it together with other wake-ups, up to a tenth of
        // the interval late; the firings keep their schedule.
        timer.tolerance = interval / 10;
        // Common modes: the timer keeps firing while a menu is open or an alert is modal.
        [[NSRunLoop mainRunLoop] addTimer:timer forMode:NSRunLoopCommonModes];
        // A Dock app with no visible window is a candidate for App Nap, which
        // stretches its timers far past their interval; an app that holds a
        // user-initiated activity is not one. Idle sleep stays allowed: the
        // timer matters only while someone uses Finder.
        id<NSObject> activity =
            [[NSProcessInfo processInfo] beginActivityWithOptions:NSActivityUserInitiatedAllowingIdleSystemSleep
                                                           reason:@"Keeps the folder of Finder's front window in step"];
        return std::make_shared<NSTimerHandle>(timer, activity);
    }
}

}  // namespace tvl
