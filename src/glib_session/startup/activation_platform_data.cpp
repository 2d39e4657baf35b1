/*
 * Reads a startup token out of platform data and writes one back into it. Text that is read passes
 * through activationTokenFrom, which turns anything malformed into an empty token, and addToken
 * skips empty tokens, so refused text is not passed on.
 */
#include "glib_session/startup/activation_platform_data.hpp"

#include <algorithm>
#include <cstddef>
#include <string>

#include "glib_session/glib_ref.hpp"

namespace tvl {

namespace {

// X11 startup ids and Wayland tokens run to a few dozen characters.
constexpr std::size_t kLongestToken = 512;

ActivationToken stringValue(GVariant* platformData, const char* key) {
    // Null when the key is absent or its value is not a string.
    const auto value = GlibRef<GVariant>::adopt(g_variant_lookup_value(platformData, key, G_VARIANT_TYPE_STRING));
    if (!value) return {};
    gsize length = 0;
    const gchar* text = g_variant_get_string(value.get(), &length);
    return activationTokenFrom({text, length});
}

}  // namespace

ActivationToken activationTokenFrom(std::string_view text) {
    // Bytes from 0x80 up fail whether char is signed (negative) or unsigned. A NUL fails too, so
    // c_str() in addToken cuts nothing off.
    const bool printable = std::ranges::all_of(text, [](char c) { return c > ' ' && c < '\x7f'; });
    if (text.empty() || text.size() > kLongestToken || !printable) return {};
    return ActivationToken{std::string{text}};
}

ActivationToken activationTokenIn(GVariant* platformData) {
    if (platformData == nullptr || !g_variant_is_of_type(platformData, G_VARIANT_TYPE_VARDICT)) return {};
    // An unusable value also comes back empty, so the startup id still gets its turn.
    if (auto token = stringValue(platformData, kActivationTokenKey); !token.empty()) return token;
    return stringValue(platformData, kStartupIdKey);
}

void addToken(GVariantBuilder* platformData, const ActivationToken& token) {
    if (token.empty()) return;
    g_variant_builder_add(platformData, "{sv}", kStartupIdKey, g_variant_new_string(token.text().c_str()));
    g_variant_builder_add(platformData, "{sv}", kActivationTokenKey, g_variant_new_string(token.text().c_str()));
}

GVariant* platformDataWith(const ActivationToken& token) {
    GVariantBuilder data;
    g_variant_builder_init(&data, G_VARIANT_TYPE_VARDICT);
    addToken(&data, token);
    return g_variant_builder_end(&data);
}

}  // namespace tvl
