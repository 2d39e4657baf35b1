#include "glib_session/glib_silence.hpp"

#include <glib.h>

#include <mutex>

namespace tvl {

namespace {

GLogWriterOutput dropLogMessage(GLogLevelFlags, const GLogField*, gsize, gpointer) noexcept {
    // Handled, so GLib writes nothing itself; a fatal level still aborts afterwards.
    return G_LOG_WRITER_HANDLED;
}

void dropText(const gchar*) noexcept {}

}  // namespace

void silenceGlib() {
    // GLib allows one writer per process, and treats a second one as an error.
    static std::once_flag once;
    std::call_once(once, [] {
        g_log_set_writer_func(dropLogMessage, nullptr, nullptr);
        // GApplication reports some failures with g_printerr rather than a log message.
        g_set_print_handler(dropText);
        g_set_printerr_handler(dropText);
    });
}

}  // namespace tvl
