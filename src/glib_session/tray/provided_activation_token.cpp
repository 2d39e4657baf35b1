#include "glib_session/tray/provided_activation_token.hpp"

#include <utility>

namespace tvl {

ProvidedActivationToken::ProvidedActivationToken(Discard onDiscard) : discard{std::move(onDiscard)} {}

void ProvidedActivationToken::provide(std::string_view provider, ActivationToken provided, std::int64_t nowUs) {
    // The one it replaces belongs to a click that never came.
    discard(std::exchange(token, std::move(provided)));
    providedBy = provider;
    providedAt = nowUs;
}

ActivationToken ProvidedActivationToken::takeFor(std::string_view clicker, std::int64_t nowUs) {
    // A peer without a name (no bus between) is no host that provided anything.
    if (clicker.empty() || clicker != providedBy) return {};
    auto taken = std::exchange(token, {});
    if (nowUs - providedAt <= kLifetimeUs) return taken;
    discard(taken);
    return {};
}

}  // namespace tvl
