#include "glib_session/main_loop/glib_repeating_timer.hpp"

#include <utility>

#include "glib_session/main_loop/glib_timeout.hpp"

namespace tvl {

GlibRepeatingTimer::GlibRepeatingTimer(double interval, Work tick, GMainContext* context) {
    // GLib measures each interval from the firing before, so a late firing
    // delays the next ones; for a polling timer that is the better drift.
    GSource* timeout = g_timeout_source_new(timeoutMilliseconds(interval));
    g_source_set_callback(timeout, onTick, new Work{std::move(tick)}, freeTick);
    source = AttachedSource{timeout};
    g_source_attach(timeout, context);
}

gboolean GlibRepeatingTimer::onTick(gpointer tick) noexcept {
    if (auto& work = *static_cast<Work*>(tick)) work();
    return G_SOURCE_CONTINUE;
}

void GlibRepeatingTimer::freeTick(gpointer tick) noexcept { delete static_cast<Work*>(tick); }

}  // namespace tvl
