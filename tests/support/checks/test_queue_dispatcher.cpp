// The queue through which threads hand steps to the thread that pumps it.

#include "tavelon/test/queue_dispatcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

using tavelon::test::QueueDispatcher;
using namespace std::chrono_literals;

namespace {

TEST(QueueDispatcher, StepsOfOtherThreadsRunOnThePumpingThreadInPostingOrder) {
    QueueDispatcher queue;
    const std::thread::id pumping = std::this_thread::get_id();
    std::vector<int> order;
    std::atomic<int> elsewhere{0};
    std::thread poster([&] {
        for (int i = 0; i < 100; ++i)
            queue.post([&, i] {
                if (std::this_thread::get_id() != pumping)
                    ++elsewhere;
                order.push_back(i);
            });
    });
    ASSERT_TRUE(queue.pumpUntil([&] { return order.size() == 100; }, 10s));
    poster.join();
    EXPECT_EQ(elsewhere, 0);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    EXPECT_EQ(queue.pendingSteps(), 0u);
}

TEST(QueueDispatcher, ARoundRunsWhatWasQueuedAndLeavesWhatItPostsForTheNext) {
    QueueDispatcher queue;
    std::vector<std::string> ran;
    queue.post([&] {
        ran.push_back("first");
        queue.post([&] { ran.push_back("posted by first"); });
    });
    queue.post([&] { throw std::runtime_error("broken step"); });
    queue.post([&] { ran.push_back("after the broken one"); });

    EXPECT_THROW(queue.processPending(0ms), std::runtime_error);
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    // The step that threw took nothing else with it.
    EXPECT_EQ(queue.pendingSteps(), 2u);
    queue.processPending(0ms);
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "after the broken one", "posted by first"}));
}

TEST(QueueDispatcher, PumpingGivesUpWhenTheTimeRunsOut) {
    QueueDispatcher queue;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(queue.pumpUntil([] { return false; }, 100ms));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, 100ms);
    EXPECT_LT(waited, 5s);
    // A step posted while the queue waits wakes it long before its time is up: the wait
    // itself (10 s) is asked for, not a loop of short ones.
    bool ran = false;
    std::thread late([&] {
        std::this_thread::sleep_for(50ms);
        queue.post([&] { ran = true; });
    });
    const auto waiting = std::chrono::steady_clock::now();
    queue.processPending(10s);
    EXPECT_TRUE(ran);
    EXPECT_LT(std::chrono::steady_clock::now() - waiting, 5s);
    late.join();
}

} // namespace
