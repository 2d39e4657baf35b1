#pragma once

#include <glib.h>

#include <string>

#include "platform/linux/session/startup_feedback.hpp"

namespace tvl {

// Completes startups on the session's Wayland compositor (GNOME's
// gtk_shell1), one at a time on a thread of its own, each within a moment;
// a few at most wait their turn, any more are dropped and left to the
// desktop's own time-out. Outside a Wayland session there is nothing to
// complete: X11 launchers end the feedback by their own time-out.
class CompositorStartupFeedback final : public StartupFeedback {
public:
    CompositorStartupFeedback();
    ~CompositorStartupFeedback() override;
    CompositorStartupFeedback(const CompositorStartupFeedback&) = delete;
    CompositorStartupFeedback& operator=(const CompositorStartupFeedback&) = delete;

    void complete(const ActivationToken& token) override;

private:
    static void run(gpointer job, gpointer) noexcept;

    const std::string socketPath;
    GThreadPool* pool = nullptr;
};

}  // namespace tvl
