#include "platform/linux/session/compositor_startup_feedback.hpp"

#include <chrono>
#include <memory>

#include "platform/linux/wayland_startup_completion.hpp"

namespace tvl {

namespace {

// A compositor answers at once; one that does not gets no more of this thread.
constexpr std::chrono::milliseconds kCompletionBudget{500};
constexpr guint kMostWaiting = 8;

struct Job {
    std::string socketPath;
    std::string token;
};

}  // namespace

CompositorStartupFeedback::CompositorStartupFeedback()
    : socketPath{waylandSocketPath(g_getenv("WAYLAND_DISPLAY"), g_getenv("XDG_RUNTIME_DIR"))} {
    if (!socketPath.empty()) pool = g_thread_pool_new(run, nullptr, 1, FALSE, nullptr);
}

CompositorStartupFeedback::~CompositorStartupFeedback() {
    // Jobs not started are dropped; the one running ends within its budget.
    if (pool != nullptr) g_thread_pool_free(pool, TRUE, FALSE);
}

void CompositorStartupFeedback::complete(const ActivationToken& token) {
    if (pool == nullptr || token.empty() || g_thread_pool_unprocessed(pool) >= kMostWaiting) return;
    g_thread_pool_push(pool, new Job{socketPath, token.text()}, nullptr);
}

void CompositorStartupFeedback::run(gpointer data, gpointer) noexcept {
    const std::unique_ptr<Job> job{static_cast<Job*>(data)};
    completeStartupOnWayland(job->socketPath, job->token, kCompletionBudget);
}

}  // namespace tvl
