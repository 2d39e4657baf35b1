#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <vector>

#include "platform/dispatch.hpp"
#include "support/manual_clock.hpp"

namespace tvl::test {

// Main-queue work and timer firings run on the test's thread when the test
// moves time; global work waits until the test releases it.
class ManualDispatch final : public Dispatch {
public:
    explicit ManualDispatch(ManualClock& clock) : clock{clock} {}

    void async(Work work) override;
    void asyncAfter(double seconds, Work work) override;
    void asyncGlobal(QualityOfService qos, Work work) override;
    std::shared_ptr<RepeatingTimer> scheduledTimer(double interval, Work tick) override;

    // Runs main-queue work that is due now, including work it submits, without moving the clock.
    void runUntilIdle();
    // Moves the clock forward, running each piece of due work and timer firing at its own instant.
    void advanceBy(double seconds);
    void advanceTo(Instant instant);

    std::size_t pendingGlobalWork() const { return global.size(); }
    std::size_t pendingGlobalWork(QualityOfService qos) const;
    // Runs the oldest held global work item on the test's thread.
    void releaseGlobalWork();
    // Runs the oldest held item of that class only, so a test can hold one query while another finishes.
    void releaseGlobalWork(QualityOfService qos);
    // Runs the most recently submitted held item, so later work can finish before earlier work.
    void releaseNewestGlobalWork();
    // Releases global work and runs the main queue until nothing is left to do now.
    void settle();

    std::size_t timersScheduled() const { return timers.size(); }
    // Main-queue work not yet run, due or not.
    std::size_t pendingMainWork() const { return mainQueue.size(); }

private:
    struct MainItem {
        Instant due;
        std::size_t sequence;
        Work work;
    };
    struct GlobalItem {
        QualityOfService qos;
        Work work;
    };
    struct TimerState;

    bool runNextDueBy(Instant limit);

    ManualClock& clock;
    std::vector<MainItem> mainQueue;
    std::deque<GlobalItem> global;
    std::vector<std::weak_ptr<TimerState>> timers;
    std::size_t nextSequence = 0;
};

}  // namespace tvl::test
