#pragma once

#include <string>
#include <vector>

namespace tvl {

class PreferredLanguages {
public:
    virtual ~PreferredLanguages() = default;
    // Language tags such as en-US or zh-Hans-CN, most preferred first.
    virtual std::vector<std::string> preferredLanguages() const = 0;
};

}  // namespace tvl
