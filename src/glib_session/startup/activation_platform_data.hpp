#pragma once

#include <gio/gio.h>

#include <string_view>

#include "platform/activation_token.hpp"

namespace tvl {

// The two platform-data keys that carry a token: GLib's own since long
// (an X11 startup id, or on Wayland the same token), and the newer Wayland one.
inline constexpr const char* kStartupIdKey = "desktop-startup-id";
inline constexpr const char* kActivationTokenKey = "activation-token";

// A token as a desktop makes one: printable ASCII without spaces, and short.
// Anything else is no token: it came from a peer, and goes on to another.
ActivationToken activationTokenFrom(std::string_view text);

// The token in a trigger's platform data (a{sv}): "activation-token", else
// "desktop-startup-id"; empty when neither holds one.
ActivationToken activationTokenIn(GVariant* platformData);

// Adds `token` to platform data (a{sv}) under both keys, since a peer may
// read either; nothing when the token is empty.
void addToken(GVariantBuilder* platformData, const ActivationToken& token);

// Platform data (a floating a{sv}) that holds `token` alone.
GVariant* platformDataWith(const ActivationToken& token);

}  // namespace tvl
