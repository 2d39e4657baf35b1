// The window lookup's cost, for bench/run.
//
//   tovelin_window_lookup_bench windows OWNER PATH OTHERS
//     On DISPLAY (with no window manager), stands in for one: OTHERS windows
//     of other programs and one of the file manager's (bus name OWNER, object
//     path PATH), stacked with the file manager's on top and focused, as GTK
//     and a window manager describe them. Prints "ready" and keeps them until
//     it is stopped.
//
//   tovelin_window_lookup_bench passes COUNT OWNER PATH
//     Asks the file manager on the session bus for the front folder COUNT
//     times with the window lookup and COUNT times without, in alternation in
//     one process, and prints the median CPU time of the calling thread per
//     query for each, and their difference.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "e2e/x11_windows.hpp"
#include "linux/file_manager/front_folder_query.hpp"
#include "linux/file_manager/shown_folders.hpp"
#include "linux/file_manager/front_file_manager_window.hpp"
#include "linux/x11/x11_window_stack_reader.hpp"

namespace {

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

double threadMicroseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

int standIn(const char* display, const std::string& owner, const std::string& path, int others) {
    tvl::e2e::X11Windows windows{display};
    if (!windows.connected()) return 1;
    std::vector<xcb_window_t> stacking;
    for (int other = 0; other < others; ++other) {
        const auto window = windows.create();
        windows.setText(window, "_GTK_UNIQUE_BUS_NAME", ":1." + std::to_string(1000 + other));
        windows.setText(window, "_GTK_WINDOW_OBJECT_PATH", "/org/example/App/window/" + std::to_string(other));
        stacking.push_back(window);
    }
    const auto fileManagers = windows.create();
    windows.setText(fileManagers, "_GTK_UNIQUE_BUS_NAME", owner);
    windows.setText(fileManagers, "_GTK_WINDOW_OBJECT_PATH", path);
    windows.setAtoms(fileManagers, "_NET_WM_STATE", {"_NET_WM_STATE_MAXIMIZED_VERT", "_NET_WM_STATE_MAXIMIZED_HORZ"});
    stacking.push_back(fileManagers);
    windows.setWindows(windows.root(), "_NET_CLIENT_LIST_STACKING", stacking);
    windows.setWindows(windows.root(), "_NET_ACTIVE_WINDOW", {fileManagers});
    windows.sync();
    std::puts("ready");
    std::fflush(stdout);
    pause();
    return 0;
}

double timedQuery(tvl::FrontFolderQuery& query) {
    const double started = threadMicroseconds();
    const auto answer = query.askFrontFolder();
    const double spent = threadMicroseconds() - started;
    if (!answer.folder || answer.folder->empty()) {
        std::fputs("window lookup bench: the file manager gave no folder\n", stderr);
        std::exit(1);
    }
    return spent;
}

int passes(const char* display, int count, const std::string& owner, const std::string& path) {
    // The lookup must find the window, or the figure would be of a miss.
    const auto stack = tvl::X11WindowStackReader{display}.read(owner);
    if (!stack || frontFileManagerWindow(stack->stack, owner, {{path, {"file:///"}}}) != path) {
        std::fputs("window lookup bench: the stand-in's windows are not there\n", stderr);
        return 1;
    }
    tvl::ShownFolders shownPlain;
    tvl::ShownFolders shownLooking;
    tvl::FrontFolderQuery plain{shownPlain};
    tvl::FrontFolderQuery looking{shownLooking, std::make_unique<tvl::X11WindowStackReader>(display)};
    // Connections made, libxcb loaded and atoms interned before anything counts.
    for (int warm = 0; warm < 20; ++warm) {
        timedQuery(plain);
        timedQuery(looking);
    }
    std::vector<double> without;
    std::vector<double> with;
    std::vector<double> differences;
    for (int pass = 0; pass < count; ++pass) {
        without.push_back(timedQuery(plain));
        with.push_back(timedQuery(looking));
        differences.push_back(with.back() - without.back());
    }
    std::printf(
        "front-folder query of a tracking pass, CPU time of its thread: median %.1f us with the window "
        "lookup, %.1f us without, paired difference %.1f us (%d pairs, %zu windows stacked)\n",
        median(with), median(without), median(differences), count, stack->stack.stacking.size());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') return 2;
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "windows" && argc == 5) return standIn(display, argv[2], argv[3], std::atoi(argv[4]));
    if (mode == "passes" && argc == 5) return passes(display, std::atoi(argv[2]), argv[3], argv[4]);
    std::fputs("usage: tovelin_window_lookup_bench windows OWNER PATH OTHERS | passes COUNT OWNER PATH\n", stderr);
    return 2;
}
