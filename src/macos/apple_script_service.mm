#include "macos/apple_script_service.hpp"

#import <Foundation/Foundation.h>
#include <dispatch/dispatch.h>

#include <cstring>

#include "macos/ns_string.h"

namespace tvl {

namespace {

std::optional<ScriptErrorNumber> errorNumberFrom(id entry) {
    if ([entry isKindOfClass:[NSNumber class]]) {
        NSNumber* number = entry;
        const char* type = number.objCType;
        const bool floating = std::strcmp(type, @encode(double)) == 0 || std::strcmp(type, @encode(float)) == 0;
        if (floating) return ScriptErrorNumber{number.doubleValue};
        return ScriptErrorNumber{static_cast<std::int64_t>(number.longLongValue)};
    }
    if ([entry isKindOfClass:[NSString class]]) return ScriptErrorNumber{toString(entry)};
    return std::nullopt;
}

// Runs on the script queue: the descriptor and the dictionary belong to the run.
ScriptRun runScript(NSAppleScript* script) {
    NSDictionary* error = nil;
    NSAppleEventDescriptor* result = [script executeAndReturnError:&error];
    if (error != nil) {
        return {.error = ScriptError{errorNumberFrom(error[NSAppleScriptErrorNumber])}, .resultText = std::nullopt};
    }
    NSString* text = result.stringValue;
    if (text == nil) return {.error = std::nullopt, .resultText = std::nullopt};
    return {.error = std::nullopt, .resultText = toString(text)};
}

class AppleScript final : public Script {
public:
    AppleScript(dispatch_queue_t queue, NSAppleScript* script) : queue{queue}, script{script} {}

    // The last reference goes on the queue, so the script is freed there too.
    ~AppleScript() override {
        dispatch_sync(queue, ^{
          @autoreleasepool {
              script = nil;
          }
        });
    }

    AppleScript(const AppleScript&) = delete;
    AppleScript& operator=(const AppleScript&) = delete;

    ScriptRun executeAndReturnError() override {
        __block ScriptRun run;
        dispatch_sync(queue, ^{
          @autoreleasepool {
              run = runScript(script);
          }
        });
        return run;
    }

private:
    dispatch_queue_t queue;
    NSAppleScript* script;
};

}  // namespace

struct AppleScriptService::Impl {
    dispatch_queue_t queue = dispatch_queue_create("io.github.tovelin.Tovelin.scripts", DISPATCH_QUEUE_SERIAL);
};

AppleScriptService::AppleScriptService() : impl{std::make_unique<Impl>()} {}

AppleScriptService::~AppleScriptService() = default;

std::unique_ptr<Script> AppleScriptService::scriptWithSource(std::string_view source) {
    __block NSAppleScript* created = nil;
    @autoreleasepool {
        NSString* text = toNSString(source);
        if (text == nil) return nullptr;
        dispatch_sync(impl->queue, ^{
          @autoreleasepool {
              created = [[NSAppleScript alloc] initWithSource:text];
          }
        });
    }
    if (created == nil) return nullptr;
    // Each script keeps the queue alive for as long as it needs it.
    return std::make_unique<AppleScript>(impl->queue, created);
}

}  // namespace tvl
