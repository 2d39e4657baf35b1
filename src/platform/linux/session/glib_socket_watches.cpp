#include "platform/linux/session/glib_socket_watches.hpp"

#include <new>
#include <utility>

#include "platform/linux/session/glib_ref.hpp"

namespace tvl {

namespace {

// The source carries the callback itself: a watch dropped from within the
// callback destroys the source, but GLib holds it, and so the callback, until
// the dispatch returns.
struct WatchSource {
    GSource source;
    gpointer socketTag;
    std::function<void(SocketEvent)> seen;
};

gboolean dispatchWatch(GSource* source, GSourceFunc, gpointer) noexcept {
    auto* watch = reinterpret_cast<WatchSource*>(source);
    if (g_source_query_unix_fd(source, watch->socketTag) != 0) {
        watch->seen(SocketEvent::readable);
    } else if (const auto deadline = g_source_get_ready_time(source);
               deadline >= 0 && g_source_get_time(source) >= deadline) {
        // Once: a ready time left in the past would dispatch the source on every iteration.
        g_source_set_ready_time(source, -1);
        watch->seen(SocketEvent::timedOut);
    }
    return G_SOURCE_CONTINUE;
}

void finalizeWatch(GSource* source) noexcept { reinterpret_cast<WatchSource*>(source)->~WatchSource(); }

// The socket and the ready time are GLib's own to poll: neither prepare nor check is needed.
GSourceFuncs kWatchSourceFuncs{
    .prepare = nullptr,
    .check = nullptr,
    .dispatch = dispatchWatch,
    .finalize = finalizeWatch,
    .closure_callback = nullptr,
    .closure_marshal = nullptr,
};

class GlibSocketWatch final : public SocketWatch {
public:
    explicit GlibSocketWatch(GSource* created) : source{created} {}

private:
    AttachedSource source;
};

}  // namespace

std::unique_ptr<SocketWatch> GlibSocketWatches::watchReadable(int socket, std::chrono::milliseconds timeout,
                                                              std::function<void(SocketEvent)> seen) {
    GSource* created = g_source_new(&kWatchSourceFuncs, sizeof(WatchSource));
    auto* watch = reinterpret_cast<WatchSource*>(created);
    // g_source_new zeroes the rest of the struct; the callback is built in place.
    new (&watch->seen) std::function<void(SocketEvent)>{std::move(seen)};
    watch->socketTag = g_source_add_unix_fd(created, socket, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
    const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
    g_source_set_ready_time(created, g_get_monotonic_time() + microseconds);
    g_source_set_priority(created, G_PRIORITY_DEFAULT);
    // Never dispatched within itself; and GLib would otherwise take the
    // socket out of its poll for each dispatch and put it back after, waking
    // the loop twice for each.
    g_source_set_can_recurse(created, TRUE);
    g_source_attach(created, context);
    return std::make_unique<GlibSocketWatch>(created);
}

}  // namespace tvl
