#pragma once

#include "platform/activation_token.hpp"

namespace tvl {

// The desktop's "something is starting" feedback (a busy pointer, a spinner
// in the top bar) that a launcher shows for each token it makes until the
// window that token was for appears. A token that opens nothing is completed
// here instead, so the feedback ends at once rather than after the desktop's
// own time-out.
class StartupFeedback {
public:
    virtual ~StartupFeedback() = default;
    // Returns at once; the outcome is unreported.
    virtual void complete(const ActivationToken& token) = 0;
};

}  // namespace tvl
