#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch.hpp"

namespace tvl {

// Concurrent background work: a new thread whenever every worker is busy, so
// a piece of work that blocks for seconds on D-Bus never holds up the next.
// Idle workers wait for more; the pool never grows past its busiest moment.
class WorkerPool {
public:
    // The name each thread carries in debuggers and `top -H` (at most 15 characters).
    explicit WorkerPool(std::string threadName);
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;
    // Lets the queued work finish, then joins every worker.
    ~WorkerPool();

    void submit(Work work);

private:
    void serve();

    const std::string threadName;
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Work> queue;
    std::size_t idleWorkers = 0;
    bool stopping = false;
    std::vector<std::thread> workers;
};

}  // namespace tvl
