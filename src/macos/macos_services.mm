#include "macos/macos_services.hpp"

#import <AppKit/AppKit.h>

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

void MacWorkspace::openFolderLocation(const std::string& folderPath, const ActivationToken&) {
    @autoreleasepool {
        NSString* path = toNSString(folderPath);
        if (path == nil) return;
        NSWorkspace* workspace = [NSWorkspace sharedWorkspace];
        // Finder by name: a package folder's own handler (an app, a photo
        // library) would launch it or open its document, not show the folder.
        NSURL* finder = [workspace URLForApplicationWithBundleIdentifier:@"com.apple.finder"];
        if (finder == nil) finder = [NSURL fileURLWithPath:@"/System/Library/CoreServices/Finder.app" isDirectory:YES];
        // The default configuration activates Finder, so its window comes to the front.
        [workspace openURLs:@[ [NSURL fileURLWithPath:path isDirectory:YES] ]
            withApplicationAtURL:finder
                   configuration:[NSWorkspaceOpenConfiguration configuration]
               completionHandler:nil];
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
