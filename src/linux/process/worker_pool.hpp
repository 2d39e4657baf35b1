#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch.hpp"

namespace tvl {

// Concurrent background work: a new thread whenever every worker is busy, so
// a piece of work that blocks for seconds on D-Bus never holds up the next.
// Idle workers wait for more; the pool never grows past its busiest moment.
// Work submitted always runs, even when no thread can be had: the callers
// keep state (a return in progress) that only the work's end clears.
class WorkerPool {
public:
    // A thread running `body`, or nothing when the system has none to give.
    using StartThread = std::function<std::optional<std::thread>(std::function<void()> body)>;

    // The name each thread carries in debuggers and `top -H` (at most 15 characters).
    explicit WorkerPool(std::string threadName, StartThread startThread = startSystemThread);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    // Lets the queued work finish, then joins every worker.
    ~WorkerPool();

    // Without a thread to start, the work waits for a busy worker, or runs
    // on the calling thread when the pool has no worker at all.
    void submit(Work work);

    static std::optional<std::thread> startSystemThread(std::function<void()> body);

private:
    void serve();

    const std::string threadName;
    const StartThread startThread;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Work> queue;
    std::size_t idleWorkers = 0;
    bool stopping = false;
    std::vector<std::thread> workers;
};

}  // namespace tvl
