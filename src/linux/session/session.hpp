#pragma once

#include "platform/alert.hpp"
#include "platform/application.hpp"
#include "platform/dispatch.hpp"
#include "linux/process/main_loop_waits.hpp"
#include "platform/workspace.hpp"

namespace tvl {

// The application object with the queues and the workspace it serves: the
// desktop session on GLib for the normal start, a plain local loop for the
// diagnostic modes, which need neither the bus nor the file manager's window.
class Session {
public:
    virtual ~Session() = default;
    virtual Application& application() = 0;
    virtual Dispatch& dispatch() = 0;
    virtual Workspace& workspace() = 0;
    virtual AlertService& alerts() = 0;
    // The main loop's, where calls wait without holding a thread; nothing
    // where the loop cannot wait for sockets.
    virtual MainLoopWaits* mainLoopWaits() = 0;
};

}  // namespace tvl
