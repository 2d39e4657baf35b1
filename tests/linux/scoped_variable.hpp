#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace tvl::test {

// Sets (or, given no value, removes) one environment variable for the life
// of the guard and puts the old value back.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const char* value) : name{name} {
        if (const char* old = std::getenv(name)) previous = old;
        if (value != nullptr) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
    ScopedVariable(const char* name, const std::string& value) : ScopedVariable{name, value.c_str()} {}
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() {
        if (previous) {
            ::setenv(name, previous->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }

private:
    const char* name;
    std::optional<std::string> previous;
};

}  // namespace tvl::test
