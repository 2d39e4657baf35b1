// What our macOS layer uses of Foundation and AppKit and GNUstep does not
// declare, written from Apple's public documentation with Apple's signatures.
// Included ahead of each file by the syntax check only; a Mac build never sees it.
#pragma once

#import <AppKit/AppKit.h>

#pragma clang assume_nonnull begin

#ifdef __cplusplus
extern "C" {
#endif
extern NSString* const NSAppleScriptErrorNumber;
#ifdef __cplusplus
}
#endif

@interface NSAppleScript (TovelinAppleDocumented)
- (nullable instancetype)initWithSource:(NSString*)source;
- (NSAppleEventDescriptor*)executeAndReturnError:(NSDictionary<NSString*, id>* _Nullable* _Nullable)errorInfo;
@end

@interface NSAppleEventDescriptor (TovelinAppleDocumented)
@property(readonly, nullable, copy) NSString* stringValue;
@end

@interface NSTimer (TovelinAppleDocumented)
@property NSTimeInterval tolerance;
@end

@interface NSWorkspaceOpenConfiguration : NSObject
+ (instancetype)configuration;
@property BOOL activates;
@end

@interface NSWorkspace (TovelinAppleDocumented)
- (nullable NSURL*)URLForApplicationWithBundleIdentifier:(NSString*)bundleIdentifier;
- (void)openURLs:(NSArray<NSURL*>*)urls
    withApplicationAtURL:(NSURL*)applicationURL
           configuration:(NSWorkspaceOpenConfiguration*)configuration
       completionHandler:(void (^_Nullable)(NSRunningApplication* _Nullable app, NSError* _Nullable error))handler
    __attribute__((availability(macos, introduced = 10.15)));
@end

@interface NSFileManager (TovelinAppleDocumented)
- (NSArray<NSURL*>*)URLsForDirectory:(NSSearchPathDirectory)directory inDomains:(NSSearchPathDomainMask)domainMask;
@end

// GNUstep answers an id<NSMenuItem>; Apple the class itself.
@interface NSMenuItem (TovelinAppleDocumented)
+ (NSMenuItem*)separatorItem;
@end

@interface NSApplication (TovelinAppleDocumented)
- (BOOL)setActivationPolicy:(NSApplicationActivationPolicy)activationPolicy;
- (void)activate __attribute__((availability(macos, introduced = 14.0)));
@end

#pragma clang assume_nonnull end
