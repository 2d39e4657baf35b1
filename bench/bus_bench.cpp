// Measuring helpers for bench/run.
//
//   tovelin_bus_bench activate-latency COUNT
//     Sends COUNT org.freedesktop.Application.Activate calls to the running
//     program, 1.1 s apart (past the 0.9 s debounce), and prints the median
//     delay from each call to the ShowFolders request it causes, seen from a
//     monitor on the same bus, less the program's fixed 0.12 s delay.
//
//   tovelin_bus_bench run-stats COUNT PROGRAM [ARGUMENT ...]
//     Runs the program COUNT times, its output discarded, and prints
//     "MEDIAN_SECONDS PEAK_RSS_KB".
#include <gio/gio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

struct ShowFoldersWatch {
    std::mutex mutex;
    std::condition_variable seen;
    std::vector<SteadyClock::time_point> requests;
};

GDBusMessage* onMessage(GDBusConnection*, GDBusMessage* message, gboolean incoming, gpointer data) {
    if (incoming && g_strcmp0(g_dbus_message_get_member(message), "ShowFolders") == 0) {
        auto& watch = *static_cast<ShowFoldersWatch*>(data);
        const std::lock_guard lock{watch.mutex};
        watch.requests.push_back(SteadyClock::now());
        watch.seen.notify_all();
    }
    return message;
}

GDBusConnection* connectToSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr) return nullptr;
    return g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

int activateLatency(int count) {
    ShowFoldersWatch watch;
    GDBusConnection* monitor = connectToSessionBus();
    GDBusConnection* sender = connectToSessionBus();
    if (monitor == nullptr || sender == nullptr) {
        std::fprintf(stderr, "no session bus\n");
        return 1;
    }
    g_dbus_connection_add_filter(monitor, onMessage, &watch, nullptr);
    const char* rules[] = {"type='method_call',interface='org.freedesktop.FileManager1',member='ShowFolders'",
                           nullptr};
    GVariant* reply = g_dbus_connection_call_sync(monitor, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus.Monitoring", "BecomeMonitor",
                                                  g_variant_new("(^asu)", rules, 0U), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (reply == nullptr) {
        std::fprintf(stderr, "cannot monitor the bus\n");
        return 1;
    }
    g_variant_unref(reply);

    std::vector<double> milliseconds;
    for (int i = 0; i < count; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds{1100});
        std::size_t before = 0;
        {
            const std::lock_guard lock{watch.mutex};
            before = watch.requests.size();
        }
        const auto sent = SteadyClock::now();
        g_dbus_connection_call(sender, "io.github.tovelin.Tovelin", "/io/github/tovelin/Tovelin",
                               "org.freedesktop.Application", "Activate", g_variant_new("(a{sv})", nullptr),
                               nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr, nullptr);
        g_dbus_connection_flush_sync(sender, nullptr, nullptr);
        std::unique_lock lock{watch.mutex};
        if (!watch.seen.wait_for(lock, std::chrono::seconds{5}, [&] { return watch.requests.size() > before; })) {
            std::fprintf(stderr, "no ShowFolders after Activate %d\n", i + 1);
            return 1;
        }
        milliseconds.push_back(
            std::chrono::duration<double, std::milli>{watch.requests[before] - sent}.count() - 120.0);
    }
    std::printf("%.3f\n", median(milliseconds));
    return 0;
}

int runStats(int count, char** command) {
    std::vector<double> seconds;
    long peakKilobytes = 0;
    for (int i = 0; i < count; ++i) {
        const auto started = SteadyClock::now();
        const pid_t child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            execvp(command[0], command);
            _exit(127);
        }
        int status = 0;
        rusage usage{};
        wait4(child, &status, 0, &usage);
        seconds.push_back(std::chrono::duration<double>{SteadyClock::now() - started}.count());
        peakKilobytes = std::max(peakKilobytes, usage.ru_maxrss);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::fprintf(stderr, "%s failed\n", command[0]);
            return 1;
        }
    }
    std::printf("%.6f %ld\n", median(seconds), peakKilobytes);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "activate-latency" && argc == 3) return activateLatency(std::atoi(argv[2]));
    if (mode == "run-stats" && argc >= 4) return runStats(std::atoi(argv[2]), argv + 3);
    std::fprintf(stderr, "usage: %s activate-latency COUNT | run-stats COUNT PROGRAM [ARGUMENT ...]\n", argv[0]);
    return 2;
}
