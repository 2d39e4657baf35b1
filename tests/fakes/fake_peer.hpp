#pragma once

#include <fcntl.h>
#include <gio/gio.h>
#include <glib-unix.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace tvl::test {

// What the fake peers (file manager, notification server) share: the main
// loop that owns their name, one event line on standard output for the test
// to wait on, and records appended whole.

inline void say(const char* line) {
    std::fputs(line, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// One write of the whole line, so a test reading the file meanwhile never sees half of it.
inline void appendLine(const std::string& path, const std::string& line) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const std::string text = line + "\n";
    const auto written = ::write(fd, text.data(), text.size());
    static_cast<void>(written);
    ::close(fd);
}

// Owns `name` on the session bus and serves it until SIGTERM or SIGINT
// (status 0) or until the name is lost (status 1). `onBus` registers the
// objects; "ready" is said once the name is owned.
inline int serveName(const char* name, GBusAcquiredCallback onBus, gpointer data) {
    struct Loop {
        GMainLoop* loop;
        int status;
    } served{g_main_loop_new(nullptr, FALSE), 0};
    const auto stop = [](gpointer loop) -> gboolean {
        g_main_loop_quit(static_cast<Loop*>(loop)->loop);
        return G_SOURCE_REMOVE;
    };
    g_unix_signal_add(SIGTERM, stop, &served);
    g_unix_signal_add(SIGINT, stop, &served);
    struct Callbacks {
        GBusAcquiredCallback onBus;
        gpointer data;
        Loop* served;
    } callbacks{onBus, data, &served};
    const guint owner = g_bus_own_name(
        G_BUS_TYPE_SESSION, name, G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE,
        [](GDBusConnection* connection, const gchar* owned, gpointer self) {
            const auto& given = *static_cast<Callbacks*>(self);
            given.onBus(connection, owned, given.data);
        },
        [](GDBusConnection*, const gchar*, gpointer) { say("ready"); },
        [](GDBusConnection*, const gchar*, gpointer self) {
            const auto& given = *static_cast<Callbacks*>(self);
            given.served->status = 1;
            g_main_loop_quit(given.served->loop);
        },
        &callbacks, nullptr);
    g_main_loop_run(served.loop);
    g_bus_unown_name(owner);
    g_main_loop_unref(served.loop);
    return served.status;
}

}  // namespace tvl::test
