#pragma once

// What the fake peers on a private bus (file manager, tray watcher) share:
// telling the test of events on standard output, appending records, and
// owning their one name until told to stop.

#include <fcntl.h>
#include <gio/gio.h>
#include <glib-unix.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "platform/linux/session/glib_ref.hpp"

namespace tvl::test {

// One line on standard output, at once: tests wait on these rather than on time.
inline void say(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// One line appended with a single write, so a reader never sees half of it.
inline void appendLine(const std::string& path, const std::string& line) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string text = line + "\n";
    const auto written = ::write(fd, text.data(), text.size());
    static_cast<void>(written);
    ::close(fd);
}

// Owns `name` on the session bus, calling `onBusAcquired` to register the
// peer's objects and saying "ready" once the name is owned, and serves until
// SIGTERM or SIGINT (status 0) or until the name is lost (status 1).
inline int serveName(const char* name, GBusAcquiredCallback onBusAcquired, gpointer peer) {
    struct Serving {
        GlibRef<GMainLoop> loop = GlibRef<GMainLoop>::adopt(g_main_loop_new(nullptr, FALSE));
        int status = 0;
    } serving;
    const auto stop = [](gpointer data) -> gboolean {
        g_main_loop_quit(static_cast<Serving*>(data)->loop.get());
        return G_SOURCE_REMOVE;
    };
    g_unix_signal_add(SIGTERM, stop, &serving);
    g_unix_signal_add(SIGINT, stop, &serving);
    struct Callbacks {
        GBusAcquiredCallback onBusAcquired;
        gpointer peer;
        Serving* serving;
    } callbacks{onBusAcquired, peer, &serving};
    const guint owner = g_bus_own_name(
        G_BUS_TYPE_SESSION, name, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
        [](GDBusConnection* connection, const gchar* owned, gpointer data) {
            const auto* given = static_cast<Callbacks*>(data);
            given->onBusAcquired(connection, owned, given->peer);
        },
        [](GDBusConnection*, const gchar*, gpointer) { say("ready"); },
        [](GDBusConnection*, const gchar*, gpointer data) {
            auto* lost = static_cast<Callbacks*>(data)->serving;
            lost->status = 1;
            g_main_loop_quit(lost->loop.get());
        },
        &callbacks, nullptr);
    g_main_loop_run(serving.loop.get());
    g_bus_unown_name(owner);
    return serving.status;
}

}  // namespace tvl::test
