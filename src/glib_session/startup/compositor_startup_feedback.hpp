#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "glib_session/startup/startup_feedback.hpp"

namespace tvl {

// Completes startups on the session's Wayland compositor (GNOME's
// gtk_shell1), one at a time on a thread of its own, each within a moment;
// a few at most wait their turn, any more are dropped and left to the
// desktop's own time-out. Outside a Wayland session there is nothing to
// complete: X11 launchers end the feedback by their own time-out.
class CompositorStartupFeedback final : public StartupFeedback {
public:
    CompositorStartupFeedback();
    // Drops what waits; the completion under way ends within its budget.
    ~CompositorStartupFeedback() override;
    CompositorStartupFeedback(const CompositorStartupFeedback&) = delete;
    CompositorStartupFeedback& operator=(const CompositorStartupFeedback&) = delete;

    void complete(const ActivationToken& token) override;

private:
    void serve();

    const std::string socketPath;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::string> waiting;
    bool stopping = false;
    // Started with the first token, so a session that never drops one has no thread for it.
    std::optional<std::thread> worker;
};

}  // namespace tvl
