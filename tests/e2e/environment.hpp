#pragma once

#include <map>
#include <string>
#include <vector>

namespace tvl::e2e {

// A child's whole environment, built up explicitly: nothing of the test
// runner's desktop session leaks in unless asked for.
class Environment {
public:
    // PATH, a UTF-8 locale, the sanitizers' options, and a private HOME and
    // XDG folders under `root`, which must exist. No display, no session bus.
    static Environment isolated(const std::string& root);

    Environment& set(const std::string& name, const std::string& value);
    Environment& unset(const std::string& name);
    std::string value(const std::string& name) const;
    std::vector<std::string> entries() const;

private:
    std::map<std::string, std::string> variables;
};

}  // namespace tvl::e2e
