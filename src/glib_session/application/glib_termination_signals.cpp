/*
 * Attaches one GLib source each for SIGINT and SIGTERM to the default main context, both calling
 * the same stored handler.
 */
#include "glib_session/application/glib_termination_signals.hpp"

#include <glib-unix.h>

#include <csignal>
#include <utility>

namespace tvl {

GlibTerminationSignals::GlibTerminationSignals(std::function<void()> onSignalReceived)
    : handler{std::move(onSignalReceived)}, interrupt{watch(SIGINT)}, termination{watch(SIGTERM)} {}

AttachedSource GlibTerminationSignals::watch(int signal) {
    AttachedSource source{g_unix_signal_source_new(signal)};
    // The source keeps a bare this, so the object must stay at its address.
    g_source_set_callback(source.get(), &GlibTerminationSignals::onSignal, this, nullptr);
    g_source_attach(source.get(), nullptr);
    return source;
}

void GlibTerminationSignals::received() { handler(); }

gboolean GlibTerminationSignals::onSignal(gpointer self) noexcept {
    static_cast<GlibTerminationSignals*>(self)->received();
    // Keeps the source attached: a repeated signal calls the handler again.
    return G_SOURCE_CONTINUE;
}

}  // namespace tvl
