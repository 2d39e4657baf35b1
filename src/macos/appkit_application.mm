#include "macos/appkit_application.hpp"

#import <AppKit/AppKit.h>

#include "macos/ns_string.h"

// Forwards; decides nothing. The C++ delegate outlives the application object.
@interface TVLApplicationDelegateBridge : NSObject <NSApplicationDelegate>
- (instancetype)initWithDelegate:(tvl::ApplicationDelegate*)delegate;
// Menu actions, sent with no argument at all.
- (void)menuOpenLast;
- (void)menuOpenNew;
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

// Only the user can choose the program's own menu.
- (void)menuOpenLast {
    _delegate->menuOpenLast({}, tvl::CommandOrigin::user);
}

- (void)menuOpenNew {
    _delegate->menuOpenNew({}, tvl::CommandOrigin::user);
}

@end

namespace tvl {

namespace {

SEL selectorFor(MenuAction action) {
    switch (action) {
        case MenuAction::menuOpenLast:
            return @selector(menuOpenLast);
        case MenuAction::menuOpenNew:
            return @selector(menuOpenNew);
        case MenuAction::terminate:
            return @selector(terminate:);
        case MenuAction::none:
            return NULL;
    }
    return NULL;
}

NSMenuItem* makeNSMenuItem(const MenuItem& item) {
    if (item.separator) return [NSMenuItem separatorItem];
    if (item.title.empty() && item.action == MenuAction::none && item.keyEquivalent.empty()) {
        return [[NSMenuItem alloc] init];
    }
    return [[NSMenuItem alloc] initWithTitle:toNSStringOrEmpty(item.title)
                                      action:selectorFor(item.action)
                               keyEquivalent:toNSStringOrEmpty(item.keyEquivalent)];
}

NSMenu* makeNSMenu(const Menu& menu, id delegateTarget) {
    NSMenu* made =
        menu.title.empty() ? [[NSMenu alloc] init] : [[NSMenu alloc] initWithTitle:toNSStringOrEmpty(menu.title)];
    for (const MenuItem& item : menu.items) {
        NSMenuItem* added = makeNSMenuItem(item);
        [made addItem:added];
        // With no target set, AppKit sends the action along the responder chain.
        if (item.target == MenuTarget::delegate) added.target = delegateTarget;
        if (item.submenu) added.submenu = makeNSMenu(*item.submenu, delegateTarget);
    }
    return made;
}

}  // namespace

struct AppKitApplication::Impl {
    NSApplication* application = nil;
    // NSApplication and menu items keep their delegate and target weakly; this keeps the bridge alive.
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

int AppKitApplication::run() {
    @autoreleasepool {
        // A regular application: a Dock icon, a menu bar, activation.
        [impl->application setActivationPolicy:NSApplicationActivationPolicyRegular];
        [impl->application run];
    }
    return 0;
}

void AppKitApplication::setMainMenu(const Menu& menu) {
    @autoreleasepool {
        impl->application.mainMenu = makeNSMenu(menu, impl->bridge);
    }
}

void AppKitApplication::terminate() {
    @autoreleasepool {
        [impl->application terminate:nil];
    }
}

void AppKitApplication::bringForward() {
    @autoreleasepool {
        // macOS 14 deprecates the forced form for a cooperative one.
        if (@available(macOS 14.0, *)) {
            [impl->application activate];
        } else {
            // Reached only before macOS 14, where this is not yet deprecated;
            // a build for 14 and later would still warn.
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wdeprecated-declarations"
            [impl->application activateIgnoringOtherApps:YES];
#pragma clang diagnostic pop
        }
    }
}

}  // namespace tvl
