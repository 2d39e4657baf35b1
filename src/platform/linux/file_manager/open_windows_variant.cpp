#include "platform/linux/file_manager/open_windows_variant.hpp"

#include "platform/linux/file_manager/open_windows_reply.hpp"
#include "platform/linux/session/glib_ref.hpp"

namespace tvl {

std::optional<std::vector<FileManagerWindow>> openWindowsFromGetReply(GVariant* reply) {
    if (reply == nullptr || !g_variant_is_of_type(reply, G_VARIANT_TYPE("(v)"))) return std::nullopt;
    if (g_variant_get_size(reply) > kMaxDbusMessageSize) return std::nullopt;
    const auto boxed = GlibRef<GVariant>::adopt(g_variant_get_child_value(reply, 0));
    const auto value = GlibRef<GVariant>::adopt(g_variant_get_variant(boxed.get()));
    if (!g_variant_is_of_type(value.get(), G_VARIANT_TYPE("a{sas}"))) return std::nullopt;
    // The same bounds as the program's own reading of the list.
    if (g_variant_n_children(value.get()) > kMaxOpenWindows) return std::nullopt;
    std::size_t locations = 0;
    std::vector<FileManagerWindow> windows;
    GVariantIter entries;
    g_variant_iter_init(&entries, value.get());
    const gchar* id = nullptr;
    GVariantIter* uris = nullptr;
    // Each turn of g_variant_iter_loop frees what the turn before handed out.
    while (g_variant_iter_loop(&entries, "{&sas}", &id, &uris)) {
        locations += g_variant_iter_n_children(uris);
        if (locations > kMaxOpenLocations) {
            // Leaving the loop early, the iterator it handed out is this code's to free.
            g_variant_iter_free(uris);
            return std::nullopt;
        }
        FileManagerWindow window{.id = id, .locations = {}};
        const gchar* uri = nullptr;
        while (g_variant_iter_loop(uris, "&s", &uri)) window.locations.emplace_back(uri);
        windows.push_back(std::move(window));
    }
    return windows;
}

}  // namespace tvl
