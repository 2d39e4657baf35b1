#include "support/manual_dispatch.hpp"

#include <algorithm>
#include <optional>

namespace tvl::test {

struct ManualDispatch::TimerState final : RepeatingTimer {
    TimerState(double interval, Instant firstFiring, Work tick)
        : interval{interval}, nextFiring{firstFiring}, tick{std::move(tick)} {}
    double interval;
    Instant nextFiring;
    Work tick;
};

void ManualDispatch::async(Work work) { mainQueue.push_back({clock.now(), nextSequence++, std::move(work)}); }

void ManualDispatch::asyncAfter(double seconds, Work work) {
    mainQueue.push_back({instantAfter(clock.now(), seconds), nextSequence++, std::move(work)});
}

void ManualDispatch::asyncGlobal(QualityOfService qos, Work work) { global.push_back({qos, std::move(work)}); }

std::shared_ptr<RepeatingTimer> ManualDispatch::scheduledTimer(double interval, Work tick) {
    auto state = std::make_shared<TimerState>(interval, instantAfter(clock.now(), interval), std::move(tick));
    timers.push_back(state);
    return state;
}

bool ManualDispatch::runNextDueBy(Instant limit) {
    auto item = std::min_element(mainQueue.begin(), mainQueue.end(), [](const MainItem& a, const MainItem& b) {
        return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
    });
    std::shared_ptr<TimerState> timer;
    for (const auto& weak : timers) {
        auto candidate = weak.lock();
        if (candidate && (!timer || candidate->nextFiring < timer->nextFiring)) timer = candidate;
    }
    const bool itemDue = item != mainQueue.end() && item->due <= limit;
    const bool timerDue = timer && timer->nextFiring <= limit;
    if (!itemDue && !timerDue) return false;

    if (itemDue && (!timerDue || item->due <= timer->nextFiring)) {
        clock.set(std::max(clock.now(), item->due));
        Work work = std::move(item->work);
        mainQueue.erase(item);
        work();
    } else {
        clock.set(std::max(clock.now(), timer->nextFiring));
        timer->nextFiring = instantAfter(timer->nextFiring, timer->interval);
        timer->tick();
    }
    return true;
}

void ManualDispatch::runUntilIdle() {
    while (runNextDueBy(clock.now())) {}
}

void ManualDispatch::advanceBy(double seconds) { advanceTo(instantAfter(clock.now(), seconds)); }

void ManualDispatch::advanceTo(Instant instant) {
    while (runNextDueBy(instant)) {}
    clock.set(std::max(clock.now(), instant));
}

std::size_t ManualDispatch::pendingGlobalWork(QualityOfService qos) const {
    return static_cast<std::size_t>(
        std::count_if(global.begin(), global.end(), [qos](const GlobalItem& item) { return item.qos == qos; }));
}

void ManualDispatch::releaseGlobalWork() {
    if (global.empty()) return;
    Work work = std::move(global.front().work);
    global.pop_front();
    work();
}

void ManualDispatch::releaseGlobalWork(QualityOfService qos) {
    const auto item =
        std::find_if(global.begin(), global.end(), [qos](const GlobalItem& held) { return held.qos == qos; });
    if (item == global.end()) return;
    Work work = std::move(item->work);
    global.erase(item);
    work();
}

void ManualDispatch::releaseNewestGlobalWork() {
    if (global.empty()) return;
    Work work = std::move(global.back().work);
    global.pop_back();
    work();
}

void ManualDispatch::settle() {
    runUntilIdle();
    while (!global.empty()) {
        releaseGlobalWork();
        runUntilIdle();
    }
}

}  // namespace tvl::test
