#include "glib_session/main_loop/glib_main_loop_waits.hpp"

#include <new>
#include <utility>

#include "glib_session/glib_ref.hpp"
#include "glib_session/main_loop/glib_source_funcs.hpp"

namespace tvl {

namespace {

// The source carries its callback: a wait dropped from within the callback
// destroys the source, but GLib holds it, and so the callback, until the
// dispatch returns.
struct CallbackSource {
    GSource source;
    std::function<void()> callback;
};

gboolean dispatchReadable(GSource* source, GSourceFunc, gpointer) noexcept {
    reinterpret_cast<CallbackSource*>(source)->callback();
    return G_SOURCE_CONTINUE;
}

gboolean dispatchDue(GSource* source, GSourceFunc, gpointer) noexcept {
    reinterpret_cast<CallbackSource*>(source)->callback();
    return G_SOURCE_REMOVE;
}

void finalizeCallback(GSource* source) noexcept { reinterpret_cast<CallbackSource*>(source)->~CallbackSource(); }

GSourceFuncs kReadableSourceFuncs = sourceFuncsDispatching(dispatchReadable, finalizeCallback);
GSourceFuncs kDueSourceFuncs = sourceFuncsDispatching(dispatchDue, finalizeCallback);

GSource* callbackSource(GSourceFuncs& funcs, std::function<void()> callback) {
    GSource* created = g_source_new(&funcs, sizeof(CallbackSource));
    // g_source_new zeroes the rest of the struct; the callback is built in place.
    new (&reinterpret_cast<CallbackSource*>(created)->callback) std::function<void()>{std::move(callback)};
    g_source_set_priority(created, G_PRIORITY_DEFAULT);
    return created;
}

class GlibMainLoopWait final : public MainLoopWait {
public:
    explicit GlibMainLoopWait(GSource* created) : source{created} {}

private:
    AttachedSource source;
};

}  // namespace

std::unique_ptr<MainLoopWait> GlibMainLoopWaits::whenReadable(int socket, std::function<void()> readable) {
    GSource* created = callbackSource(kReadableSourceFuncs, std::move(readable));
    g_source_add_unix_fd(created, socket, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR));
    // Never dispatched within itself; and GLib would otherwise take the
    // socket out of its poll for each dispatch and put it back after, waking
    // the loop twice for each.
    g_source_set_can_recurse(created, TRUE);
    g_source_attach(created, context);
    return std::make_unique<GlibMainLoopWait>(created);
}

std::unique_ptr<MainLoopWait> GlibMainLoopWaits::after(std::chrono::milliseconds timeout, std::function<void()> due) {
    // A ready time set before the source is attached: set on an attached
    // source, GLib wakes the loop to look at it again.
    GSource* created = callbackSource(kDueSourceFuncs, std::move(due));
    const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(timeout).count();
    g_source_set_ready_time(created, g_get_monotonic_time() + microseconds);
    g_source_attach(created, context);
    return std::make_unique<GlibMainLoopWait>(created);
}

}  // namespace tvl
