#include "macos/macos_services.hpp"

#import <AppKit/AppKit.h>
#include <dispatch/dispatch.h>

#include <utility>

#include "macos/ns_string.h"

namespace tvl {

std::vector<std::string> MacProcess::applicationSupportDirectories() const {
    std::vector<std::string> paths;
    @autoreleasepool {
        NSArray<NSURL*>* urls = [[NSFileManager defaultManager] URLsForDirectory:NSApplicationSupportDirectory
                                                                       inDomains:NSUserDomainMask];
        for (NSURL* url in urls) paths.push_back(toString(url.path));
    }
    return paths;
}

void MacWorkspace::openNewWindow(const std::string& folderPath, const ActivationToken& token) {
    openFolderLocation(folderPath, token);
}

namespace {

NSString* const kFinderBundleIdentifier = @"com.apple.finder";

// Finder by name: a package folder's own handler (an app, a photo library)
// would launch it or open its document, not show the folder. False when the
// path cannot be named.
bool openInFinder(const std::string& folderPath, BOOL activates,
                  void (^_Nullable answered)(NSRunningApplication* _Nullable, NSError* _Nullable)) {
    NSString* path = toNSString(folderPath);
    if (path == nil) return false;
    NSWorkspace* workspace = [NSWorkspace sharedWorkspace];
    NSURL* finder = [workspace URLForApplicationWithBundleIdentifier:kFinderBundleIdentifier];
    if (finder == nil) finder = [NSURL fileURLWithPath:@"/System/Library/CoreServices/Finder.app" isDirectory:YES];
    NSWorkspaceOpenConfiguration* configuration = [NSWorkspaceOpenConfiguration configuration];
    configuration.activates = activates;
    [workspace openURLs:@[ [NSURL fileURLWithPath:path isDirectory:YES] ]
        withApplicationAtURL:finder
               configuration:configuration
           completionHandler:answered];
    return true;
}

}  // namespace

void MacWorkspace::openFolderLocation(const std::string& folderPath, const ActivationToken&) {
    @autoreleasepool {
        // Finder is activated, so its window comes to the front.
        openInFinder(folderPath, YES, nil);
    }
}

bool MacWorkspace::openFolderLocationBehind(const std::string& folderPath, const ActivationToken&, Work opened) {
    @autoreleasepool {
        __block Work report = std::move(opened);
        // AppKit answers on a queue of its own, whether Finder opened the
        // folder or not; the core hears of it on the main queue.
        return openInFinder(folderPath, NO, ^(NSRunningApplication* finder, NSError* error) {
          (void)finder;
          (void)error;
          dispatch_async(dispatch_get_main_queue(), ^{ report(); });
        });
    }
}

void MacWorkspace::bringFileManagerForward() {
    @autoreleasepool {
        // Asked while the program is active (its alert was just answered),
        // which macOS lets hand the front to another app. Its front window
        // comes forward: the one just opened.
        NSRunningApplication* finder =
            [NSRunningApplication runningApplicationsWithBundleIdentifier:kFinderBundleIdentifier].firstObject;
        [finder activateWithOptions:0];
    }
}

std::vector<std::string> MacPreferredLanguages::preferredLanguages() const {
    std::vector<std::string> tags;
    @autoreleasepool {
        for (NSString* tag in [NSLocale preferredLanguages]) tags.push_back(toString(tag));
    }
    return tags;
}

}  // namespace tvl
