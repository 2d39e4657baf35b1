#pragma once

#include <glib.h>

#include <memory>

#include "platform/dispatch.hpp"
#include "glib_session/main_loop/glib_main_queue.hpp"
#include "linux/process/worker_pool.hpp"

namespace tvl {

// The queues on GLib: main-queue work, delayed work and the timer on a main
// context (the default one unless told otherwise), global work on one pool
// of worker threads per quality-of-service class.
class GlibDispatch final : public Dispatch {
public:
    explicit GlibDispatch(GMainContext* context = nullptr);

    void async(Work work) override;
    void asyncAfter(double seconds, Work work) override;
    void asyncGlobal(QualityOfService qos, Work work) override;
    std::shared_ptr<RepeatingTimer> scheduledTimer(double interval, Work tick) override;

private:
    GMainContext* const context;
    // Declared first so it goes last: workers still finishing may submit to it.
    GlibMainQueue mainQueue;
    WorkerPool userInitiated{"tvl-userinit"};
    WorkerPool utility{"tvl-utility"};
};

}  // namespace tvl
