#pragma once

#include "platform/dispatch.hpp"

namespace tvl {

// GCD's main and global queues, and an NSTimer on the main run loop.
class GcdDispatch final : public Dispatch {
public:
    void async(Work work) override;
    void asyncAfter(double seconds, Work work) override;
    void asyncGlobal(QualityOfService qos, Work work) override;
    std::shared_ptr<RepeatingTimer> scheduledTimer(double interval, Work tick) override;
};

}  // namespace tvl
