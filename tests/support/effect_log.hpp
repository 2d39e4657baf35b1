#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace tvl::test {

// Outward effects in the order they happened, e.g. "query", "save /a", "open /a".
class EffectLog {
public:
    void record(std::string effect) {
        const std::lock_guard lock{mutex};
        effects.push_back(std::move(effect));
    }
    std::vector<std::string> entries() const {
        const std::lock_guard lock{mutex};
        return effects;
    }
    void clear() {
        const std::lock_guard lock{mutex};
        effects.clear();
    }

private:
    mutable std::mutex mutex;
    std::vector<std::string> effects;
};

}  // namespace tvl::test
