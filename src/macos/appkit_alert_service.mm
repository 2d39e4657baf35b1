#include "macos/appkit_alert_service.hpp"

#import <AppKit/AppKit.h>

#include <utility>

#include "macos/ns_string.h"

namespace tvl {

namespace {

class AppKitAlert final : public Alert {
public:
    AppKitAlert() : alert{[[NSAlert alloc] init]} {}

    void setMessageText(std::string_view text) override {
        @autoreleasepool {
            alert.messageText = toNSStringOrEmpty(text);
        }
    }

    void setInformativeText(std::string_view text) override {
        @autoreleasepool {
            alert.informativeText = toNSStringOrEmpty(text);
        }
    }

    void addButtonWithTitle(std::string_view title) override {
        @autoreleasepool {
            [alert addButtonWithTitle:toNSStringOrEmpty(title)];
        }
    }

    void show() override { showThen({}); }

    void showThen(Work answered) override {
        @autoreleasepool {
            NSAlert* shown = alert;
            __block Work afterAnswer = std::move(answered);
            // From a run-loop timer, not from the main-queue block that calls
            // this: a modal run inside that block would hold the main queue,
            // and every return and tracking completion behind it, until the
            // user answers. In the default mode, and in the modal-panel mode
            // so that it also comes up while another alert is modal; not in
            // the event-tracking mode of an open menu, whose own loop the
            // modal run would run inside. The timer's block holds the alert
            // until its modal run has ended, and runs what waits for the
            // answer right after it.
            NSTimer* start = [NSTimer timerWithTimeInterval:0
                                                    repeats:NO
                                                      block:^(NSTimer* firing) {
                                                        (void)firing;
                                                        [shown runModal];
                                                        if (afterAnswer) afterAnswer();
                                                      }];
            NSRunLoop* mainLoop = [NSRunLoop mainRunLoop];
            [mainLoop addTimer:start forMode:NSDefaultRunLoopMode];
            [mainLoop addTimer:start forMode:NSModalPanelRunLoopMode];
        }
    }

private:
    NSAlert* alert;
};

}  // namespace

std::unique_ptr<Alert> AppKitAlertService::makeAlert() {
    @autoreleasepool {
        return std::make_unique<AppKitAlert>();
    }
}

// Its alerts are the program's only modal windows.
bool AppKitAlertService::isModalAlertUp() const {
    @autoreleasepool {
        return [NSApplication sharedApplication].modalWindow != nil;
    }
}

}  // namespace tvl
