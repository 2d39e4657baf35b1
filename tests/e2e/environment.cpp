#include "e2e/environment.hpp"

#include <sys/stat.h>

#include <cstdlib>

namespace tvl::e2e {

Environment Environment::isolated(const std::string& root) {
    Environment environment;
    for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) environment.set(name, value);
    }
    const std::string home = root + "/home";
    const std::string runtime = root + "/runtime";
    ::mkdir(home.c_str(), 0700);
    ::mkdir(runtime.c_str(), 0700);
    environment.set("HOME", home)
        .set("XDG_DATA_HOME", home + "/.local/share")
        .set("XDG_CONFIG_HOME", home + "/.config")
        .set("XDG_CACHE_HOME", home + "/.cache")
        .set("XDG_STATE_HOME", home + "/.local/state")
        // Also where GLib would look for a bus socket; there is none.
        .set("XDG_RUNTIME_DIR", runtime)
        .set("LANG", "C.UTF-8")
        .set("GSETTINGS_BACKEND", "memory")
        .set("NO_AT_BRIDGE", "1");
    return environment;
}

Environment& Environment::set(const std::string& name, const std::string& value) {
    variables[name] = value;
    return *this;
}

Environment& Environment::unset(const std::string& name) {
    variables.erase(name);
    return *this;
}

std::string Environment::value(const std::string& name) const {
    const auto found = variables.find(name);
    return found == variables.end() ? std::string{} : found->second;
}

std::vector<std::string> Environment::entries() const {
    std::vector<std::string> entries;
    for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
    return entries;
}

}  // namespace tvl::e2e
