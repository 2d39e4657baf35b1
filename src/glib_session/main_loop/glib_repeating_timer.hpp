#pragma once

#include <glib.h>

#include "platform/dispatch.hpp"
#include "glib_session/glib_ref.hpp"

namespace tvl {

// A repeating timeout source on a main context; destroying the timer removes it.
class GlibRepeatingTimer final : public RepeatingTimer {
public:
    // The default main context when none is given.
    GlibRepeatingTimer(double interval, Work tick, GMainContext* context = nullptr);

private:
    static gboolean onTick(gpointer tick) noexcept;
    static void freeTick(gpointer tick) noexcept;

    AttachedSource source;
};

}  // namespace tvl
