#pragma once

// Text crossing between the core and Foundation; for .mm files only.

#import <Foundation/Foundation.h>

#include <string>
#include <string_view>

namespace tvl {

// Empty for nil or for text with no UTF-8 form.
inline std::string toString(NSString* text) {
    const char* utf8 = text.UTF8String;
    return utf8 != nullptr ? std::string{utf8} : std::string{};
}

// nil when the bytes are not UTF-8.
inline NSString* toNSString(std::string_view text) {
    return [[NSString alloc] initWithBytes:text.data() length:text.size() encoding:NSUTF8StringEncoding];
}

// For AppKit's titles and texts, which take no nil: our texts are always UTF-8.
inline NSString* toNSStringOrEmpty(std::string_view text) {
    NSString* converted = toNSString(text);
    return converted != nil ? converted : @"";
}

}  // namespace tvl
