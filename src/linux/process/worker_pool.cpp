#include "linux/process/worker_pool.hpp"

#include <pthread.h>

#include <system_error>
#include <utility>

namespace tvl {

WorkerPool::WorkerPool(std::string name, StartThread start)
    : threadName{std::move(name)}, startThread{std::move(start)} {}

std::optional<std::thread> WorkerPool::startSystemThread(std::function<void()> body) {
    try {
        return std::thread{std::move(body)};
    } catch (const std::system_error&) {
        return std::nullopt;
    }
}

WorkerPool::~WorkerPool() {
    {
        const std::lock_guard lock{mutex};
        stopping = true;
    }
    wake.notify_all();
    for (auto& worker : workers) worker.join();
}

void WorkerPool::submit(Work work) {
    std::unique_lock lock{mutex};
    queue.push_back(std::move(work));
    // Every waiting worker may already be promised an earlier item.
    if (queue.size() <= idleWorkers) {
        lock.unlock();
        // Outside the lock, so the woken worker does not at once wait for it.
        wake.notify_one();
        return;
    }
    if (auto thread = startThread([this] { serve(); })) {
        workers.push_back(std::move(*thread));
        return;
    }
    // No thread to be had: a busy worker takes the work when it is done.
    if (!workers.empty()) return;
    // With none at all, late is better than never.
    Work here = std::move(queue.back());
    queue.pop_back();
    lock.unlock();
    if (here) here();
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
