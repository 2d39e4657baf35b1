#pragma once

#include <glib.h>

#include "linux/process/main_loop_waits.hpp"

namespace tvl {

// Waits as sources on a main context (the default one unless told otherwise).
class GlibMainLoopWaits final : public MainLoopWaits {
public:
    explicit GlibMainLoopWaits(GMainContext* context = nullptr) : context{context} {}

    std::unique_ptr<MainLoopWait> whenReadable(int socket, std::function<void()> readable) override;
    std::unique_ptr<MainLoopWait> after(std::chrono::milliseconds timeout, std::function<void()> due) override;

private:
    GMainContext* const context;
};

}  // namespace tvl
