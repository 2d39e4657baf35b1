// The windows a file manager would show on X, for bench/tracking_cost.
//
//   tovelin_x11_desktop OWNER RATE PATH...
//     On DISPLAY, where a window manager runs: maps one window for each PATH,
//     named as GTK names a window of the application whose bus connection is
//     OWNER, and with RATE above 0 one more of its windows that rewrites its
//     size hints RATE times a second, as a window still loading its contents
//     does. Waits for the window manager to run, prints "ready" once it
//     lists them all, and keeps them (and the rewriting) until it is stopped.
#include <time.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/x11_windows.hpp"

namespace {

// How many windows the window manager lists, bottom to top.
std::size_t listed(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t stacking) {
    auto* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, stacking, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    const bool windows = reply != nullptr && reply->format == 32;
    const std::size_t count = windows ? static_cast<std::size_t>(xcb_get_property_value_length(reply)) / 4 : 0;
    std::free(reply);
    return count;
}

void tick(timespec& next, long nanoseconds) {
    next.tv_nsec += nanoseconds;
    while (next.tv_nsec >= 1000000000L) {
        next.tv_nsec -= 1000000000L;
        ++next.tv_sec;
    }
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr) != 0) {}
}

}  // namespace

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || argc < 3) {
        std::fputs("usage: tovelin_x11_desktop OWNER RATE PATH... (on DISPLAY)\n", stderr);
        return 2;
    }
    const std::string owner = argv[1];
    const long rate = std::atol(argv[2]);
    tvl::e2e::X11Windows windows{display};
    if (!windows.connected()) return 1;
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    // Windows mapped before the window manager runs would be listed all the same, once it starts.
    while (!windows.has(windows.root(), "_NET_SUPPORTING_WM_CHECK")) tick(next, 10000000L);
    const auto open = [&](const std::string& path) {
        const auto window = windows.create();
        windows.setText(window, "_GTK_UNIQUE_BUS_NAME", owner);
        windows.setText(window, "_GTK_WINDOW_OBJECT_PATH", path);
        windows.map(window);
        return window;
    };
    for (int index = 3; index < argc; ++index) open(argv[index]);
    const auto busy = rate > 0 ? open("/org/example/busy") : xcb_window_t{0};
    const std::size_t expected = static_cast<std::size_t>(argc - 3) + (rate > 0 ? 1 : 0);
    const auto stacking = windows.atom("_NET_CLIENT_LIST_STACKING");
    const auto hints = windows.atom("WM_NORMAL_HINTS");
    while (listed(windows.raw(), windows.root(), stacking) < expected) tick(next, 10000000L);
    std::puts("ready");
    std::fflush(stdout);
    if (rate <= 0) {
        for (;;) tick(next, 1000000000L);
    }
    // WM_SIZE_HINTS: flags, then 17 fields; only the minimum size (PMinSize) is said, and it alternates.
    std::uint32_t sizeHints[18] = {};
    sizeHints[0] = 16;
    for (std::uint32_t change = 0;; ++change) {
        sizeHints[5] = sizeHints[6] = 100 + change % 2;
        xcb_change_property(windows.raw(), XCB_PROP_MODE_REPLACE, busy, hints, XCB_ATOM_WM_SIZE_HINTS, 32, 18,
                            sizeHints);
        xcb_flush(windows.raw());
        // Replies to nothing, events for nothing: the connection reads what the server sends, and drops it.
        while (auto* event = xcb_poll_for_event(windows.raw())) std::free(event);
        tick(next, 1000000000L / rate);
    }
}
