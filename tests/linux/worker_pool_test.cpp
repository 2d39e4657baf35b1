/*
 * Checks where a WorkerPool runs its work when the system grants it plenty of threads, none, or
 * just one that is already busy. threadsUpTo() sets that number, and the work records its thread
 * id for comparison. Waits for results are bounded, so lost work fails a test instead of hanging
 * it.
 */
#include "linux/process/worker_pool.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <optional>
#include <thread>

namespace tvl {
namespace {

using namespace std::chrono_literals;

// A system that gives the pool `threads` threads, then none.
WorkerPool::StartThread threadsUpTo(int threads) {
    // Shared because std::function copies its callable, and the copies must draw on one count.
    auto left = std::make_shared<std::atomic<int>>(threads);
    return [left](std::function<void()> body) -> std::optional<std::thread> {
        // fetch_sub returns the count before the subtraction: with 1, the first call sees 1 and
        // gets a thread, the second sees 0 and gets none.
        if (left->fetch_sub(1) <= 0) return std::nullopt;
        return std::thread{std::move(body)};
    };
}

TEST(WorkerPool, RunsWorkOnAThreadOfItsOwn) {
    WorkerPool pool{"tvl-test", threadsUpTo(8)};
    std::promise<std::thread::id> ranOn;
    pool.submit([&] { ranOn.set_value(std::this_thread::get_id()); });
    auto id = ranOn.get_future();
    ASSERT_EQ(id.wait_for(10s), std::future_status::ready);
    EXPECT_NE(id.get(), std::this_thread::get_id());
}

TEST(WorkerPool, WithoutAnyThreadRunsTheWorkOnTheCaller) {
    WorkerPool pool{"tvl-test", threadsUpTo(0)};
    std::optional<std::thread::id> ranOn;
    pool.submit([&] { ranOn = std::this_thread::get_id(); });
    // Read without waiting: the work must have run before submit returned.
    EXPECT_EQ(ranOn, std::this_thread::get_id()) << "work dropped: its caller would wait for it forever";
}

TEST(WorkerPool, WithoutAnotherThreadHandsTheWorkToABusyWorker) {
    WorkerPool pool{"tvl-test", threadsUpTo(1)};
    std::promise<void> release;
    std::promise<void> secondRan;
    std::thread::id busyWorker;
    pool.submit([&, released = release.get_future().share()] {
        busyWorker = std::this_thread::get_id();
        released.wait();
    });
    std::thread::id secondWorker;
    // The only thread is held until `release` is set below, so submit must queue this and return
    // without waiting for the worker.
    pool.submit([&] {
        secondWorker = std::this_thread::get_id();
        secondRan.set_value();
    });
    release.set_value();
    auto done = secondRan.get_future();
    ASSERT_EQ(done.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(secondWorker, busyWorker);
}

}  // namespace
}  // namespace tvl
