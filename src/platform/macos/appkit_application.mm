#include "platform/macos/appkit_application.hpp"

#import <AppKit/AppKit.h>

// Forwards; decides nothing. The C++ delegate outlives the application object.
@interface TVLApplicationDelegateBridge : NSObject <NSApplicationDelegate>
- (instancetype)initWithDelegate:(tvl::ApplicationDelegate*)delegate;
@end

@implementation TVLApplicationDelegateBridge {
    tvl::ApplicationDelegate* _delegate;
}

- (instancetype)initWithDelegate:(tvl::ApplicationDelegate*)delegate {
    if ((self = [super init])) _delegate = delegate;
    return self;
}

- (void)applicationDidFinishLaunching:(NSNotification*)notification {
    (void)notification;
    _delegate->applicationDidFinishLaunching();
}

- (BOOL)applicationShouldHandleReopen:(NSApplication*)sender hasVisibleWindows:(BOOL)flag {
    (void)sender;
    (void)flag;
    return _delegate->applicationShouldHandleReopen() ? YES : NO;
}

- (void)applicationDidBecomeActive:(NSNotification*)notification {
    (void)notification;
    _delegate->applicationDidBecomeActive();
}

- (BOOL)applicationShouldTerminateAfterLastWindowClosed:(NSApplication*)sender {
    (void)sender;
    return _delegate->applicationShouldTerminateAfterLastWindowClosed() ? YES : NO;
}

@end

namespace tvl {

struct AppKitApplication::Impl {
    NSApplication* application = nil;
    // NSApplication keeps its delegate weakly; this keeps the bridge alive.
    TVLApplicationDelegateBridge* bridge = nil;
};

AppKitApplication::AppKitApplication() : impl{std::make_unique<Impl>()} {
    @autoreleasepool {
        impl->application = [NSApplication sharedApplication];
    }
}

AppKitApplication::~AppKitApplication() = default;

void AppKitApplication::setDelegate(ApplicationDelegate& delegate) {
    @autoreleasepool {
        impl->bridge = [[TVLApplicationDelegateBridge alloc] initWithDelegate:&delegate];
        impl->application.delegate = impl->bridge;
    }
}

void AppKitApplication::setActivationPolicyRegular() {
    @autoreleasepool {
        [impl->application setActivationPolicy:NSApplicationActivationPolicyRegular];
    }
}

int AppKitApplication::run() {
    @autoreleasepool {
        [impl->application run];
    }
    return 0;
}

}  // namespace tvl
