#pragma once

#include <functional>
#include <memory>

namespace tvl {

enum class QualityOfService { userInitiated, utility };

using Work = std::function<void()>;

// The one repeating timer the program keeps; it fires until the process ends.
class RepeatingTimer {
public:
    virtual ~RepeatingTimer() = default;
};

// The queues and the timer. Main-queue work runs on the main thread, one item
// at a time, in submission order, between the application's callbacks.
class Dispatch {
public:
    virtual ~Dispatch() = default;

    virtual void async(Work work) = 0;
    // Runs once on the main queue, no earlier than `seconds` from now.
    virtual void asyncAfter(double seconds, Work work) = 0;
    // Runs once on some background thread of that class; work may run concurrently.
    virtual void asyncGlobal(QualityOfService qos, Work work) = 0;
    // First firing `interval` seconds from now, then every `interval` seconds, on the main thread.
    virtual std::shared_ptr<RepeatingTimer> scheduledTimer(double interval, Work tick) = 0;
};

}  // namespace tvl
