#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/activation_token.hpp"

namespace tvl {

// The token a tray host provided for the click it sends next
// (ProvideXdgActivationToken), bound to the connection that provided it: only
// that connection's own click takes it, and only within its lifetime. A token
// that no click takes goes to `discard`: when a newer one replaces it, or
// when its click comes too late. Times are a monotonic clock's microseconds.
class ProvidedActivationToken {
public:
    using Discard = std::function<void(const ActivationToken&)>;

    // The host provides it right before the click it belongs to; an older
    // one belongs to a click that never came.
    static constexpr std::int64_t kLifetimeUs = 2'000'000;

    explicit ProvidedActivationToken(Discard discard);

    void provide(std::string_view provider, ActivationToken token, std::int64_t nowUs);
    // For a click from `clicker`: the token it provided, once, while fresh;
    // empty otherwise. Another peer's click leaves the token to its provider.
    ActivationToken takeFor(std::string_view clicker, std::int64_t nowUs);

private:
    const Discard discard;
    ActivationToken token;
    std::string providedBy;
    std::int64_t providedAt = 0;
};

}  // namespace tvl
