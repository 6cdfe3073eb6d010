// The program's dispatcher: steps posted from other threads run among the toolkit's events.

#include "Kestrel/KestrelBase/uidispatcherwx.h"
#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace tavelon::kestrel;
using namespace std::chrono_literals;

namespace {

TEST(WxDispatcher, StepsOfAnotherThreadRunOnTheMainThreadInOrder) {
    TWxDispatcher dispatcher;
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<int> order;
    std::atomic<int> elsewhere{0};
    std::thread poster([&] {
        for (int i = 0; i < 50; ++i)
            dispatcher.post([&, i] {
                if (std::this_thread::get_id() != mainThread)
                    ++elsewhere;
                order.push_back(i);
            });
    });
    // The toolkit's event loop runs them, as it runs the program's.
    tavelon::test::waitFor([&] { return order.size() >= 50; });
    poster.join();
    ASSERT_EQ(order.size(), 50u);
    EXPECT_EQ(elsewhere, 0);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
}

} // namespace
