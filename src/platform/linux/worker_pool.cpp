#include "platform/linux/worker_pool.hpp"

#include <pthread.h>

#include <system_error>
#include <utility>

namespace tvl {

WorkerPool::WorkerPool(std::string name) : threadName{std::move(name)} {}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock{mutex};
        stopping = true;
    }
    wake.notify_all();
    for (auto& worker : workers) worker.join();
}

void WorkerPool::submit(Work work) {
    {
        const std::lock_guard lock{mutex};
        queue.push_back(std::move(work));
        // Every waiting worker may already be promised an earlier item.
        if (queue.size() > idleWorkers) {
            try {
                workers.emplace_back([this] { serve(); });
            } catch (const std::system_error&) {
                // No thread to be had: the work stays queued for the next free worker.
            }
            return;
        }
    }
    // Outside the lock, so the woken worker does not at once wait for it.
    wake.notify_one();
}

void WorkerPool::serve() {
    ::pthread_setname_np(::pthread_self(), threadName.c_str());
    std::unique_lock lock{mutex};
    for (;;) {
        ++idleWorkers;
        wake.wait(lock, [this] { return stopping || !queue.empty(); });
        --idleWorkers;
        if (queue.empty()) return;
        Work work = std::move(queue.front());
        queue.pop_front();
        lock.unlock();
        if (work) work();
        // The work's captured state goes before the lock is taken again.
        work = nullptr;
        lock.lock();
    }
}

}  // namespace tvl
