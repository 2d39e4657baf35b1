// Measuring helpers for bench/run.
//
//   tovelin_bus_bench activate-latency COUNT SHOWN_LOG
//     Sends COUNT org.freedesktop.Application.Activate calls to the running
//     program, 1.1 s apart (past the 0.9 s debounce), and prints the median
//     delay from each call to the ShowFolders request it causes, as the fake
//     file manager logs it, less the program's fixed 0.12 s delay.
//
//   tovelin_bus_bench run-stats COUNT PROGRAM [ARGUMENT ...]
//     Runs the program COUNT times, its output discarded, and prints
//     "MEDIAN_SECONDS PEAK_RSS_KB".
//
//   tovelin_bus_bench run-pairs COUNT PROGRAM [ARGUMENT ...] -- OTHER [ARGUMENT ...]
//     Runs the two COUNT times each, in pairs whose order alternates, and
//     prints "MEDIAN_SECONDS OTHER_MEDIAN_SECONDS MEDIAN_RATIO PEAK_RSS_KB"
//     (the ratio of each pair's times, the peak of the first program).
#include <gio/gio.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using SteadyClock = std::chrono::steady_clock;

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Waits for the fake file manager to append to its log of shown folders:
// one line per ShowFolders request.
class ShownLogWatch {
public:
    explicit ShownLogWatch(const char* path) : inotify{inotify_init1(IN_CLOEXEC)} {
        if (inotify >= 0) inotify_add_watch(inotify, path, IN_MODIFY);
    }
    ~ShownLogWatch() {
        if (inotify >= 0) close(inotify);
    }
    ShownLogWatch(const ShownLogWatch&) = delete;
    ShownLogWatch& operator=(const ShownLogWatch&) = delete;

    bool ready() const { return inotify >= 0; }
    bool waitForWrite(int timeoutMilliseconds) const {
        pollfd descriptor{inotify, POLLIN, 0};
        if (poll(&descriptor, 1, timeoutMilliseconds) != 1) return false;
        char events[4096];
        return read(inotify, events, sizeof events) > 0;
    }
    void drain() const {
        while (waitForWrite(0)) {}
    }

private:
    int inotify;
};

GDBusConnection* connectToSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address == nullptr) return nullptr;
    return g_dbus_connection_new_for_address_sync(
        address,
        static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                          G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
}

int activateLatency(int count, const char* shownLog) {
    const ShownLogWatch watch{shownLog};
    GDBusConnection* sender = connectToSessionBus();
    if (sender == nullptr || !watch.ready()) {
        std::fprintf(stderr, "no session bus or no log to watch\n");
        return 1;
    }
    std::vector<double> milliseconds;
    for (int i = 0; i < count; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds{1100});
        watch.drain();
        const auto sent = SteadyClock::now();
        g_dbus_connection_call(sender, "io.github.tovelin.Tovelin", "/io/github/tovelin/Tovelin",
                               "org.freedesktop.Application", "Activate", g_variant_new("(a{sv})", nullptr), nullptr,
                               G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr, nullptr);
        if (!watch.waitForWrite(5000)) {
            std::fprintf(stderr, "no ShowFolders after Activate %d\n", i + 1);
            return 1;
        }
        milliseconds.push_back(std::chrono::duration<double, std::milli>{SteadyClock::now() - sent}.count() - 120.0);
    }
    std::printf("%.3f\n", median(milliseconds));
    return 0;
}

struct Run {
    double seconds = 0.0;
    long peakKilobytes = 0;
};

// One run of `command`, its output discarded; nothing when it failed.
std::optional<Run> runOnce(char** command) {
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
    const double seconds = std::chrono::duration<double>{SteadyClock::now() - started}.count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed\n", command[0]);
        return std::nullopt;
    }
    return Run{.seconds = seconds, .peakKilobytes = usage.ru_maxrss};
}

int runStats(int count, char** command) {
    std::vector<double> seconds;
    long peakKilobytes = 0;
    for (int i = 0; i < count; ++i) {
        const auto run = runOnce(command);
        if (!run) return 1;
        seconds.push_back(run->seconds);
        peakKilobytes = std::max(peakKilobytes, run->peakKilobytes);
    }
    std::printf("%.6f %ld\n", median(seconds), peakKilobytes);
    return 0;
}

// The two commands in pairs whose order alternates, so that a machine's
// changing load falls on both alike.
int runPairs(int count, char** first, char** second) {
    std::vector<double> firstSeconds;
    std::vector<double> secondSeconds;
    std::vector<double> ratios;
    long peakKilobytes = 0;
    for (int i = 0; i < count; ++i) {
        const bool firstGoesFirst = i % 2 == 0;
        auto earlier = runOnce(firstGoesFirst ? first : second);
        auto later = runOnce(firstGoesFirst ? second : first);
        if (!earlier || !later) return 1;
        const Run& ofFirst = firstGoesFirst ? *earlier : *later;
        const Run& ofSecond = firstGoesFirst ? *later : *earlier;
        firstSeconds.push_back(ofFirst.seconds);
        secondSeconds.push_back(ofSecond.seconds);
        ratios.push_back(ofFirst.seconds / ofSecond.seconds);
        peakKilobytes = std::max(peakKilobytes, ofFirst.peakKilobytes);
    }
    std::printf("%.6f %.6f %.4f %ld\n", median(firstSeconds), median(secondSeconds), median(ratios), peakKilobytes);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "activate-latency" && argc == 4) return activateLatency(std::atoi(argv[2]), argv[3]);
    if (mode == "run-stats" && argc >= 4) return runStats(std::atoi(argv[2]), argv + 3);
    if (mode == "run-pairs" && argc >= 6) {
        // The first command's words end at a lone "--".
        char** second = std::find_if(argv + 3, argv + argc, [](const char* word) { return std::string{word} == "--"; });
        if (second != argv + 3 && second + 1 < argv + argc) {
            *second = nullptr;
            return runPairs(std::atoi(argv[2]), argv + 3, second + 1);
        }
    }
    std::fprintf(stderr,
                 "usage: %s activate-latency COUNT SHOWN_LOG | run-stats COUNT PROGRAM [ARGUMENT ...] |\n"
                 "       run-pairs COUNT PROGRAM [ARGUMENT ...] -- OTHER [ARGUMENT ...]\n",
                 argv[0]);
    return 2;
}
