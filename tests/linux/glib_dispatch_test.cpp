/*
 * Checks the dispatcher's promises about thread, order and time, using real threads and the real
 * main context. Work for the main queue, delayed work and timers runs only while the test iterates
 * that context, so each test submits first and then iterates until a condition holds. Global work
 * runs on other threads and hands its results back through the main queue, which lets most tests
 * keep their records in plain variables. The last test covers destruction, with work still
 * pending.
 */
#include "glib_session/main_loop/glib_dispatch.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <future>
#include <memory>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

#include "linux/main_context_wait.hpp"

namespace tvl {
namespace {

using std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// The test's own thread serves the default main context, as the program's main thread does.
class GlibDispatchTest : public ::testing::Test {
protected:
    // Taken when the fixture is built, on the thread that then runs the test body and iterates the
    // context.
    const std::thread::id mainThread = std::this_thread::get_id();
    GlibDispatch dispatch;
};

TEST_F(GlibDispatchTest, MainQueueRunsWorkOnTheMainThreadInSubmissionOrderFromManyThreads) {
    constexpr int kThreads = 4;
    constexpr int kItemsEach = 250;
    // Needs no lock: the queued work is expected on the thread that also reads it.
    std::vector<int> ran;
    bool allOnMainThread = true;
    // Numbers are taken and submitted under one lock, so they are the submission order.
    std::mutex submitting;
    int nextNumber = 0;
    std::vector<std::thread> submitters;
    for (int t = 0; t < kThreads; ++t) {
        submitters.emplace_back([&] {
            for (int i = 0; i < kItemsEach; ++i) {
                const std::lock_guard lock{submitting};
                const int number = nextNumber++;
                // The number is copied because it is gone once the submitter's turn ends; the rest
                // outlives the work and is shared by reference.
                dispatch.async([&, number] {
                    allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread;
                    ran.push_back(number);
                });
            }
        });
    }
    // Served while the submitters are still at work.
    const bool finished = test::iterateUntil([&] { return ran.size() == std::size_t{kThreads * kItemsEach}; });
    // Joined before the assertion, which returns on failure: destroying a thread that is still
    // joinable would end the whole program.
    for (auto& submitter : submitters) submitter.join();
    ASSERT_TRUE(finished) << ran.size() << " items ran";

    std::vector<int> expected(kThreads * kItemsEach);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(ran, expected);
    EXPECT_TRUE(allOnMainThread);
}

TEST_F(GlibDispatchTest, WorkSubmittedByMainQueueWorkRunsAfterWhatWasAlreadyQueued) {
    std::vector<char> ran;
    // Nothing runs until the context is iterated below, so b is already queued when a runs and
    // submits c.
    dispatch.async([&] {
        ran.push_back('a');
        dispatch.async([&] { ran.push_back('c'); });
    });
    dispatch.async([&] { ran.push_back('b'); });
    ASSERT_TRUE(test::iterateUntil([&] { return ran.size() == 3; }));
    EXPECT_EQ(ran, (std::vector<char>{'a', 'b', 'c'}));
}

TEST_F(GlibDispatchTest, DelayedWorkNeverRunsBeforeItsDeadline) {
    struct Delayed {
        explicit Delayed(double delay) : seconds{delay} {}
        double seconds;
        steady_clock::time_point submitted;
        steady_clock::time_point ran;
        bool onMainThread = false;
    };
    // Sub-millisecond ones too: they must round up, never down.
    std::vector<Delayed> delays;
    // The 0.05 follows the 0.12, so a later submission also has an earlier deadline. The vector is
    // full before any work refers to its elements, since growing it would move them.
    for (const double seconds : {0.0, 0.0004, 0.0015, 0.012, 0.12, 0.05}) delays.emplace_back(seconds);
    std::size_t done = 0;
    for (auto& delayed : delays) {
        // Read before the submission, so the measured span cannot come out shorter than the real
        // wait.
        delayed.submitted = steady_clock::now();
        dispatch.asyncAfter(delayed.seconds, [&] {
            delayed.ran = steady_clock::now();
            delayed.onMainThread = std::this_thread::get_id() == mainThread;
            ++done;
        });
    }
    ASSERT_TRUE(test::iterateUntil([&] { return done == delays.size(); }));
    for (const auto& delayed : delays) {
        SCOPED_TRACE(delayed.seconds);
        EXPECT_GE(Seconds{delayed.ran - delayed.submitted}.count(), delayed.seconds);
        EXPECT_TRUE(delayed.onMainThread);
    }
}

TEST_F(GlibDispatchTest, DelayedWorkFromAnotherThreadRunsOnTheMainThreadNotBeforeItsDeadline) {
    constexpr double kDelay = 0.03;
    steady_clock::time_point submitted;
    steady_clock::time_point ran;
    bool onMainThread = false;
    // Atomic so that, even if the work ran on a wrong thread, the wait below could read it, and
    // the values written before it are visible once it is true.
    std::atomic<bool> done = false;
    std::thread submitter{[&] {
        submitted = steady_clock::now();
        dispatch.asyncAfter(kDelay, [&] {
            ran = steady_clock::now();
            onMainThread = std::this_thread::get_id() == mainThread;
            done = true;
        });
    }};
    // Nobody serves the main context during this join, so submitting must not wait for the main
    // thread. The join also makes `submitted` readable here.
    submitter.join();
    ASSERT_TRUE(test::iterateUntil([&] { return done.load(); }));
    EXPECT_GE(Seconds{ran - submitted}.count(), kDelay);
    EXPECT_TRUE(onMainThread);
}

TEST_F(GlibDispatchTest, GlobalWorkRunsConcurrentlyOffTheMainThreadForEachClass) {
    for (const auto qos : {QualityOfService::userInitiated, QualityOfService::utility}) {
        SCOPED_TRACE(qos == QualityOfService::userInitiated ? "userInitiated" : "utility");
        // The first item waits for the second: a pool that ran them one after
        // the other would leave it waiting until its own deadline, well inside the test's.
        std::promise<void> secondStarted;
        auto secondHasStarted = secondStarted.get_future();
        std::vector<std::thread::id> workers;
        bool firstSawSecond = false;
        dispatch.asyncGlobal(qos, [&] {
            const bool saw = secondHasStarted.wait_for(std::chrono::seconds{5}) == std::future_status::ready;
            // The worker's id is taken as the closure is created, still on the worker; inside the
            // body it would be the main thread's.
            dispatch.async([&, saw, worker = std::this_thread::get_id()] {
                firstSawSecond = saw;
                workers.push_back(worker);
            });
        });
        dispatch.asyncGlobal(qos, [&] {
            secondStarted.set_value();
            dispatch.async([&, worker = std::this_thread::get_id()] { workers.push_back(worker); });
        });
        ASSERT_TRUE(test::iterateUntil([&] { return workers.size() == 2; }));
        EXPECT_TRUE(firstSawSecond);
        EXPECT_NE(workers[0], mainThread);
        EXPECT_NE(workers[1], mainThread);
        // The first item is still waiting when the second starts, so one thread cannot have run
        // both.
        EXPECT_NE(workers[0], workers[1]);
    }
}

TEST_F(GlibDispatchTest, TimerRepeatsEveryIntervalUntilDestroyed) {
    constexpr double kInterval = 0.01;
    const auto started = steady_clock::now();
    std::vector<steady_clock::time_point> firings;
    bool allOnMainThread = true;
    auto timer = dispatch.scheduledTimer(kInterval, [&] {
        firings.push_back(steady_clock::now());
        allOnMainThread = allOnMainThread && std::this_thread::get_id() == mainThread;
    });
    ASSERT_TRUE(test::iterateUntil([&] { return firings.size() >= 4; }));
    EXPECT_TRUE(allOnMainThread);
    EXPECT_GE(Seconds{firings[0] - started}.count(), kInterval);
    // A late firing must not be made up for by a shorter gap after it.
    for (std::size_t i = 1; i < firings.size(); ++i) {
        EXPECT_GE(Seconds{firings[i] - firings[i - 1]}.count(), kInterval) << "firing " << i;
    }

    timer.reset();
    const auto firedBefore = firings.size();
    // Several intervals' worth, ended by a condition, not a sleep.
    bool waited = false;
    // Waits 0.05 s, in which a timer still alive would be due about five times.
    dispatch.asyncAfter(kInterval * 5, [&] { waited = true; });
    ASSERT_TRUE(test::iterateUntil([&] { return waited; }));
    EXPECT_EQ(firings.size(), firedBefore);
}

TEST(GlibDispatch, ReleasesPendingWorkWhenDestroyedAndFinishesGlobalWorkFirst) {
    const auto held = std::make_shared<int>(0);
    std::atomic<bool> globalRan = false;
    {
        GlibDispatch dispatch;
        // An hour away, so it is certain to be pending at destruction.
        dispatch.asyncAfter(3600, [held] {});
        dispatch.async([held] {});
        dispatch.asyncGlobal(QualityOfService::utility, [&globalRan] { globalRan = true; });
        // The local pointer and the two closures make three. The global work holds no copy, so its
        // progress cannot disturb the count.
        EXPECT_EQ(held.use_count(), 3);
    }
    EXPECT_TRUE(globalRan);
    // Back to the local pointer alone: both closures were destroyed with the dispatcher, though
    // the context was never iterated.
    EXPECT_EQ(held.use_count(), 1);
}

}  // namespace
}  // namespace tvl
