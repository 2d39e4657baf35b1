#pragma once

#include <glib.h>

namespace tvl {

// The functions of a source that GLib polls by itself, through a ready time
// or a socket, so that neither prepare nor check is needed.
constexpr GSourceFuncs sourceFuncsDispatching(gboolean (*dispatch)(GSource*, GSourceFunc, gpointer),
                                              void (*finalize)(GSource*) = nullptr) {
    return {.prepare = nullptr,
            .check = nullptr,
            .dispatch = dispatch,
            .finalize = finalize,
            .closure_callback = nullptr,
            .closure_marshal = nullptr};
}

}  // namespace tvl
