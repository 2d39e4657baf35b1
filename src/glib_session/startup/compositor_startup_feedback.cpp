/*
 * Queues tokens and completes them one by one on a worker thread, so that callers do not wait for
 * the compositor. The mutex guards the queue, the stop flag and the start of the worker; the
 * socket path is fixed at construction and read without it. With an empty path nothing is queued
 * and no thread starts.
 */
#include "glib_session/startup/compositor_startup_feedback.hpp"

#include <glib.h>
#include <pthread.h>

#include <chrono>
#include <system_error>
#include <utility>

#include "glib_session/startup/wayland_startup_completion.hpp"

namespace tvl {

namespace {

// A compositor answers at once; one that does not gets no more of this thread.
constexpr std::chrono::milliseconds kCompletionBudget{500};
constexpr std::size_t kMostWaiting = 8;

}  // namespace

CompositorStartupFeedback::CompositorStartupFeedback()
    : socketPath{waylandSocketPath(g_getenv("WAYLAND_DISPLAY"), g_getenv("XDG_RUNTIME_DIR"))} {}

CompositorStartupFeedback::~CompositorStartupFeedback() {
    {
        const std::lock_guard lock{mutex};
        stopping = true;
        waiting.clear();
    }
    wake.notify_all();
    // Joined with the mutex released, since the worker needs it to see `stopping` and return.
    if (worker) worker->join();
}

void CompositorStartupFeedback::complete(const ActivationToken& token) {
    if (socketPath.empty() || token.empty()) return;
    {
        const std::lock_guard lock{mutex};
        // The token under way has already left the queue, so up to nine are held at once.
        if (waiting.size() >= kMostWaiting) return;
        waiting.push_back(token.text());
        // The new thread blocks on the mutex until this call releases it, then finds the token
        // queued.
        if (!worker) {
            try {
                worker.emplace([this] { serve(); });
            } catch (const std::system_error&) {
                // No thread to be had: the desktop's own time-out ends the feedback.
                waiting.clear();
                return;
            }
        }
    }
    wake.notify_one();
}

void CompositorStartupFeedback::serve() {
    ::pthread_setname_np(::pthread_self(), "tvl-startup");
    std::unique_lock lock{mutex};
    for (;;) {
        wake.wait(lock, [this] { return stopping || !waiting.empty(); });
        if (stopping) return;
        const std::string token = std::move(waiting.front());
        waiting.pop_front();
        // Released during the completion, which may take 500 ms, so that complete() can go on
        // queueing.
        lock.unlock();
        completeStartupOnWayland(socketPath, token, kCompletionBudget);
        lock.lock();
    }
}

}  // namespace tvl
