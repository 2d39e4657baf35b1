#include "glib_session/main_loop/glib_main_queue.hpp"

#include <utility>

#include "glib_session/main_loop/glib_source_funcs.hpp"
#include "glib_session/main_loop/glib_timeout.hpp"

namespace tvl {

namespace {

gboolean dispatchQueueSource(GSource*, GSourceFunc callback, gpointer data) noexcept { return callback(data); }

// Ready only through its ready time.
GSourceFuncs kQueueSourceFuncs = sourceFuncsDispatching(dispatchQueueSource);

}  // namespace

GlibMainQueue::GlibMainQueue(GMainContext* mainContext) : context{mainContext} {
    GSource* created = g_source_new(&kQueueSourceFuncs, sizeof(GSource));
    g_source_set_callback(created, onReady, this, nullptr);
    g_source_set_priority(created, G_PRIORITY_DEFAULT);
    g_source_set_ready_time(created, -1);
    source = AttachedSource{created};
    g_source_attach(created, context);
}

GlibMainQueue::~GlibMainQueue() {
    std::unordered_map<GSource*, Work> pending;
    {
        const std::lock_guard lock{mutex};
        pending.swap(delayed);
    }
    // Each is still attached: a fired one has already left the map.
    for (const auto& entry : pending) g_source_destroy(entry.first);
    source.destroy();
}

void GlibMainQueue::async(Work work) {
    const std::lock_guard lock{mutex};
    queue.push_back(std::move(work));
    // Thread-safe, and wakes the context when another thread is polling it.
    updateReadyTime();
}

void GlibMainQueue::asyncAfter(double seconds, Work work) {
    GSource* timeout = g_timeout_source_new(timeoutMilliseconds(seconds));
    g_source_set_callback(timeout, onDeadline, this, nullptr);
    {
        // In the map before it is attached, so its firing always finds it.
        const std::lock_guard lock{mutex};
        delayed.emplace(timeout, std::move(work));
    }
    g_source_attach(timeout, context);
    // The context holds it now; it is freed once it has fired or been destroyed.
    g_source_unref(timeout);
}

gboolean GlibMainQueue::onReady(gpointer self) noexcept {
    static_cast<GlibMainQueue*>(self)->runOne();
    return G_SOURCE_CONTINUE;
}

gboolean GlibMainQueue::onDeadline(gpointer self) noexcept {
    static_cast<GlibMainQueue*>(self)->joinAtDeadline(g_main_current_source());
    return G_SOURCE_REMOVE;
}

void GlibMainQueue::runOne() {
    Work work;
    {
        const std::lock_guard lock{mutex};
        if (!queue.empty()) {
            work = std::move(queue.front());
            queue.pop_front();
        }
        updateReadyTime();
    }
    // Outside the lock: the work may submit more work.
    if (work) work();
}

void GlibMainQueue::joinAtDeadline(GSource* timeout) {
    const std::lock_guard lock{mutex};
    const auto entry = delayed.find(timeout);
    if (entry == delayed.end()) return;
    // At the back of the FIFO: behind whatever was submitted before the deadline, as on a serial queue.
    queue.push_back(std::move(entry->second));
    delayed.erase(entry);
    updateReadyTime();
}

void GlibMainQueue::updateReadyTime() { g_source_set_ready_time(source.get(), queue.empty() ? -1 : 0); }

}  // namespace tvl
