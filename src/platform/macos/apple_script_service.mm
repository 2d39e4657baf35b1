#include "platform/macos/apple_script_service.hpp"

#import <Foundation/Foundation.h>

#include <cstring>
#include <mutex>

namespace tvl {

namespace {

std::mutex& scriptMutex() {
    static std::mutex mutex;
    return mutex;
}

std::string toString(NSString* text) {
    const char* utf8 = text.UTF8String;
    return utf8 != nullptr ? std::string{utf8} : std::string{};
}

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

class AppleScript final : public Script {
public:
    explicit AppleScript(NSAppleScript* script) : script{script} {}

    ScriptRun executeAndReturnError() override {
        const std::lock_guard lock{scriptMutex()};
        @autoreleasepool {
            NSDictionary* error = nil;
            NSAppleEventDescriptor* result = [script executeAndReturnError:&error];
            if (error != nil) {
                return {.error = ScriptError{errorNumberFrom(error[NSAppleScriptErrorNumber])},
                        .resultText = std::nullopt};
            }
            NSString* text = result.stringValue;
            if (text == nil) return {.error = std::nullopt, .resultText = std::nullopt};
            return {.error = std::nullopt, .resultText = toString(text)};
        }
    }

private:
    NSAppleScript* script;
};

}  // namespace

std::unique_ptr<Script> AppleScriptService::scriptWithSource(std::string_view source) {
    @autoreleasepool {
        NSString* text = [[NSString alloc] initWithBytes:source.data()
                                                  length:source.size()
                                                encoding:NSUTF8StringEncoding];
        if (text == nil) return nullptr;
        NSAppleScript* script = [[NSAppleScript alloc] initWithSource:text];
        if (script == nil) return nullptr;
        return std::make_unique<AppleScript>(script);
    }
}

}  // namespace tvl
