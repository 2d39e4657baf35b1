#pragma once

#include <glib.h>

#include <deque>
#include <mutex>
#include <unordered_map>

#include "platform/dispatch.hpp"
#include "glib_session/glib_ref.hpp"

namespace tvl {

// The main queue: a FIFO drained on the main context by one source, one item
// per dispatch, so work runs strictly in submission order and interleaves
// with the loop's other sources. Submission is safe from any thread.
class GlibMainQueue {
public:
    // The default main context when none is given.
    explicit GlibMainQueue(GMainContext* context = nullptr);
    GlibMainQueue(const GlibMainQueue&) = delete;
    GlibMainQueue& operator=(const GlibMainQueue&) = delete;
    // Pending and delayed work is dropped. Destroy it on the context's thread.
    ~GlibMainQueue();

    void async(Work work);
    // Joins the FIFO when a timeout source on the context fires, no earlier than `seconds` from now.
    void asyncAfter(double seconds, Work work);

private:
    static gboolean onReady(gpointer self) noexcept;
    static gboolean onDeadline(gpointer self) noexcept;

    void runOne();
    void joinAtDeadline(GSource* timeout);
    // Called with `mutex` held.
    void updateReadyTime();

    GMainContext* const context;
    std::mutex mutex;
    std::deque<Work> queue;
    // Work waiting for its timeout source. It is handed over under `mutex`
    // rather than through the source's callback data, so the hand-over from
    // another thread is one the thread checker can see.
    std::unordered_map<GSource*, Work> delayed;
    AttachedSource source;
};

}  // namespace tvl
