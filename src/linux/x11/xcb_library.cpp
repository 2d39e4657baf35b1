/*
 * Opens libxcb at run time and fills a table of function pointers from it. xcbLibrary() calls
 * load() once and keeps the outcome, failure included; load() has resolve() look up each entry.
 * The table is handed out whole or not at all, so one null check covers every call in it.
 */
#include "linux/x11/xcb_library.hpp"

#include <dlfcn.h>

#include <optional>

namespace tvl {

namespace {

// Function is deduced from the table's field, but the compiler cannot check that `name` matches
// it: a mismatched pair would call through the wrong signature.
template <typename Function>
bool resolve(void* library, const char* name, Function& function) {
    // POSIX guarantees that a function's address converts through void*.
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

std::optional<XcbLibrary> load() {
    // Never closed: a connection may outlive any one user of it.
    void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    XcbLibrary xcb{};
    // The chain stops at the first missing symbol, leaving later entries null.
    const bool resolved =
        resolve(library, "xcb_connect", xcb.connect) &&
        resolve(library, "xcb_connection_has_error", xcb.connectionHasError) &&
        resolve(library, "xcb_disconnect", xcb.disconnect) && resolve(library, "xcb_get_setup", xcb.getSetup) &&
        resolve(library, "xcb_setup_roots_iterator", xcb.setupRootsIterator) &&
        resolve(library, "xcb_screen_next", xcb.screenNext) &&
        resolve(library, "xcb_get_file_descriptor", xcb.getFileDescriptor) &&
        resolve(library, "xcb_flush", xcb.flush) && resolve(library, "xcb_intern_atom", xcb.internAtom) &&
        resolve(library, "xcb_get_property", xcb.getProperty) &&
        resolve(library, "xcb_get_property_value", xcb.getPropertyValue) &&
        resolve(library, "xcb_get_property_value_length", xcb.getPropertyValueLength) &&
        resolve(library, "xcb_poll_for_reply", xcb.pollForReply) &&
        resolve(library, "xcb_poll_for_event", xcb.pollForEvent) &&
        resolve(library, "xcb_change_window_attributes", xcb.changeWindowAttributes);
    if (!resolved) return std::nullopt;
    return xcb;
}

}  // namespace

const XcbLibrary* xcbLibrary() {
    // Threads racing here wait for one load(); an empty result is kept too, so a failed load is
    // not retried.
    static const std::optional<XcbLibrary> library = load();
    return library ? &*library : nullptr;
}

}  // namespace tvl
