#include "platform/macos/macos_services.hpp"

#import <AppKit/AppKit.h>

#include "platform/macos/ns_string.h"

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
        [[NSWorkspace sharedWorkspace] openURL:[NSURL fileURLWithPath:path isDirectory:YES]];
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
