/*
 * Runs the launch callback and then main-thread work in a plain loop. Work for the main thread,
 * whether immediate, delayed or a timer tick, becomes an item with a due time in one locked queue;
 * the thread that calls run() takes the items out one by one and runs them without the lock.
 * Background work goes to two worker pools instead.
 */
#include "linux/session/local_session.hpp"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

#include "linux/session/no_alerts.hpp"
#include "linux/process/worker_pool.hpp"

namespace tvl {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Main-queue work in submission order once due; delayed work joins the back
// of the queue at its deadline.
class LocalMainQueue {
public:
    void submit(SteadyClock::time_point due, Work work) {
        {
            const std::lock_guard lock{mutex};
            items.push_back({due, std::move(work)});
        }
        // Needed for delayed work too: the new item may fall due before the one the loop is
        // waiting for.
        wake.notify_one();
    }

    [[noreturn]] void serveForever() {
        // takeNext() has released the lock by the time the work runs, so the work may submit more
        // without a deadlock.
        for (;;) takeNext()();
    }

private:
    struct Item {
        SteadyClock::time_point due;
        Work work;
    };

    Work takeNext() {
        std::unique_lock lock{mutex};
        for (;;) {
            auto next = items.end();
            for (auto item = items.begin(); item != items.end(); ++item) {
                // The strict < keeps submission order among equal times: with due times 5, 3, 3
                // the second item runs first, then the third, then the first.
                if (next == items.end() || item->due < next->due) next = item;
            }
            if (next != items.end() && next->due <= SteadyClock::now()) {
                Work work = std::move(next->work);
                items.erase(next);
                return work;
            }
            if (next == items.end()) {
                wake.wait(lock);
            } else {
                // The lock is free during the wait, yet `next->due` stays valid: submit() only
                // appends, which keeps references into a deque good, and only this loop erases.
                // Iterators do not survive an append, hence the new scan afterwards.
                wake.wait_until(lock, next->due);
            }
        }
    }

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Item> items;
};

class LocalTimer final : public RepeatingTimer {
public:
    explicit LocalTimer(Work tick) : tick{std::move(tick)} {}
    Work tick;
};

class LocalDispatch final : public Dispatch {
public:
    explicit LocalDispatch(LocalMainQueue& mainQueue) : mainQueue{mainQueue} {}

    void async(Work work) override { mainQueue.submit(SteadyClock::now(), std::move(work)); }
    void asyncAfter(double seconds, Work work) override { mainQueue.submit(deadline(seconds), std::move(work)); }
    void asyncGlobal(QualityOfService qos, Work work) override {
        (qos == QualityOfService::userInitiated ? userInitiated : utility).submit(std::move(work));
    }
    std::shared_ptr<RepeatingTimer> scheduledTimer(double interval, Work tick) override {
        auto timer = std::make_shared<LocalTimer>(std::move(tick));
        scheduleTick(interval, timer);
        return timer;
    }

private:
    static SteadyClock::time_point deadline(double seconds) {
        return SteadyClock::now() +
               std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>{seconds});
    }
    // Fires while the timer object lives.
    void scheduleTick(double interval, const std::weak_ptr<LocalTimer>& weak) {
        // Holding only a weak pointer, the queue does not keep the timer alive; once its owner
        // drops it, the next due item ends the chain.
        mainQueue.submit(deadline(interval), [this, interval, weak] {
            const auto timer = weak.lock();
            if (!timer) return;
            // Queued before the tick runs, so a slow tick does not add to the period: at interval
            // 2, a tick lasting 0.5 seconds is still followed by one due 2 seconds after it began.
            scheduleTick(interval, weak);
            timer->tick();
        });
    }

    LocalMainQueue& mainQueue;
    WorkerPool userInitiated{"tvl-userinit"};
    WorkerPool utility{"tvl-utility"};
};

class LocalApplication final : public Application {
public:
    explicit LocalApplication(LocalMainQueue& mainQueue) : mainQueue{mainQueue} {}

    void setDelegate(ApplicationDelegate& applicationDelegate) override { delegate = &applicationDelegate; }
    // The diagnostic modes end inside the launch callback: no menu, no quit, nothing to raise.
    void setMainMenu(const Menu&) override {}
    void terminate() override {}
    void bringForward() override {}
    int run() override {
        if (delegate != nullptr) delegate->applicationDidFinishLaunching();
        mainQueue.serveForever();
    }

private:
    LocalMainQueue& mainQueue;
    ApplicationDelegate* delegate = nullptr;
};

// The diagnostic modes show no folder.
class NoWorkspace final : public Workspace {
public:
    void openFolderLocation(const std::string&, const ActivationToken&) override {}
    void openNewWindow(const std::string&, const ActivationToken&) override {}
    void discardToken(const ActivationToken&) override {}
};

class LocalSession final : public Session {
public:
    Application& application() override { return app; }
    Dispatch& dispatch() override { return queues; }
    Workspace& workspace() override { return noWorkspace; }
    AlertService& alerts() override { return noAlerts; }
    // The diagnostic modes ask the file manager on the calling thread.
    MainLoopWaits* mainLoopWaits() override { return nullptr; }

private:
    // Declared first, so destroyed last: the pools in `queues` finish their work while being
    // destroyed, and that work may still submit here.
    LocalMainQueue mainQueue;
    LocalDispatch queues{mainQueue};
    LocalApplication app{mainQueue};
    NoWorkspace noWorkspace;
    NoAlerts noAlerts;
};

}  // namespace

std::unique_ptr<Session> makeLocalSession() { return std::make_unique<LocalSession>(); }

}  // namespace tvl
