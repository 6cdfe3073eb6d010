/*
 * Work runs on another thread through dispatch::async, and what it sends back is checked on the
 * test's own thread, which plays the window thread. The fixture installs a queue as the main
 * thread; steps and results posted there have no effect until the test body calls runWhenPosted.
 * Its count runs over the fixture's whole life, so a second call must include the earlier steps.
 * The last test leaves the fixture out to see what happens with no queue installed.
 */
#include "platform/dispatch.h"
#include "platform/prompter.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace tavelon::platform;

namespace {

// The window thread of the test: steps wait in a queue until the test runs them.
class QueuedMainThread : public MainThread {
public:
    void post(std::function<void()> step) override {
        {
            std::lock_guard guard(lock_);
            steps_.push_back(std::move(step));
        }
        posted_.notify_all();
    }
    // Waits for the given number of steps in all, then runs the queued ones here.
    void runWhenPosted(std::size_t steps) {
        // The steps are moved out and run with the lock released; a step that posted another would
        // otherwise lock the same mutex twice on one thread.
        std::deque<std::function<void()>> taken;
        {
            std::unique_lock guard(lock_);
            // total() includes steps already run: after runWhenPosted(1), a call with 2 waits for
            // just one more. There is no time limit, so a count that is never reached blocks for
            // good.
            posted_.wait(guard, [&] { return total() >= steps; });
            taken.swap(steps_);
            ran_ += taken.size();
        }
        for (auto& step : taken)
            step();
    }

private:
    // Call with lock_ held; both numbers change under it.
    std::size_t total() const { return ran_ + steps_.size(); }

    std::mutex lock_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> steps_;
    std::size_t ran_ = 0;
};

class DispatchTest : public ::testing::Test {
protected:
    QueuedMainThread main_;
    // Declared after main_, so it is destroyed first and the queue outlives its installation.
    ScopedMainThread installed_{main_};
};

TEST_F(DispatchTest, WorkRunsOffThisThreadAndItsResultComesBackOnIt) {
    const std::thread::id here = std::this_thread::get_id();
    std::thread::id worked;
    std::thread::id received;
    std::string result;
    auto task = dispatch::async([&] {
                    worked = std::this_thread::get_id();
                    return std::string("gotowe");
                }).then_on_main([&](std::string text) {
        received = std::this_thread::get_id();
        result = std::move(text);
    });
    // The worker writes its thread id before the result is posted, and the queue's mutex puts that
    // write ahead of the reads below.
    main_.runWhenPosted(1);
    EXPECT_NE(worked, here);
    EXPECT_EQ(received, here);
    EXPECT_EQ(result, "gotowe");
}

TEST_F(DispatchTest, StepsOfTheWorkComeBeforeItsResultInPostingOrder) {
    std::vector<int> order;
    auto task = dispatch::async([&order](const dispatch::ToMain& toMain) {
                    for (int i = 0; i < 5; ++i)
                        toMain.post([i, &order] { order.push_back(i); });
                    return 5;
                }).then_on_main([&](int last) { order.push_back(last); });
    // Five steps and the result make six. The vector needs no lock, since every push_back runs
    // inside this call.
    main_.runWhenPosted(6);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

TEST_F(DispatchTest, NothingReachesTheOwnerOnceTheTaskIsGone) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    int steps = 0;
    bool done = false;
    {
        auto task = dispatch::async([&, released](const dispatch::ToMain& toMain) {
                        toMain.post([&] { ++steps; });
                        released.wait();
                    }).then_on_main([&] { done = true; });
        // Must come before the closing brace: the work blocks on released, so the task's
        // destructor would otherwise wait for it forever.
        release.set_value();
        // Destroyed with its step and result posted or about to be: it waits for the work.
    }
    // Both posts still reach the queue and run here, after the task is gone, yet must leave steps
    // and done as they were.
    main_.runWhenPosted(2);
    EXPECT_EQ(steps, 0);
    EXPECT_FALSE(done);
}

TEST_F(DispatchTest, GetWaitsForTheResultOrRaisesTheWorksException) {
    auto number = dispatch::async([] { return 42; });
    ASSERT_TRUE(number.valid());
    EXPECT_EQ(number.get(), 42);
    // Taken once, as a future's.
    EXPECT_FALSE(number.valid());

    auto failing = dispatch::async([]() -> int { throw std::runtime_error("dysk pełny"); });
    // wait() keeps the exception inside the task; get() is what throws it.
    failing.wait();
    EXPECT_TRUE(failing.ready());
    try {
        failing.get();
        FAIL() << "the work's exception did not come back";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "dysk pełny");
    }
    EXPECT_FALSE(failing.valid());
}

TEST_F(DispatchTest, AFailedWorkReachesItsErrorContinuationNotTheEventLoop) {
    bool done = false;
    std::string failure;
    // The int return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit a continuation taking an int.
    auto task = dispatch::async([]() -> int { throw std::runtime_error("serwer niedostępny"); })
                    .then_on_main([&](int) { done = true; },
                                  [&](std::exception_ptr error) {
                                      try {
                                          std::rethrow_exception(error);
                                      } catch (const std::runtime_error& e) {
                                          failure = e.what();
                                      }
                                  });
    // Running the posted step raises nothing here, where the event loop would be.
    EXPECT_NO_THROW(main_.runWhenPosted(1));
    EXPECT_FALSE(done);
    EXPECT_EQ(failure, "serwer niedostępny");

    // A work that ends well never calls its error continuation.
    bool failed = false;
    auto fine = dispatch::async([] {}).then_on_main([&] { done = true; },
                                                    [&](std::exception_ptr) { failed = true; });
    main_.runWhenPosted(2);
    EXPECT_TRUE(done);
    EXPECT_FALSE(failed);
}

TEST_F(DispatchTest, AFailureWithNoErrorContinuationIsShownNotRaisedInTheEventLoop) {
    RecordingPrompter prompter;
    const ScopedPrompter installed(prompter);
    struct Case {
        const char* name;
        std::function<int()> work;
        const char* detail;
    };
    const std::vector<Case> cases{
        {"a standard exception", []() -> int { throw std::runtime_error("brak pamięci"); },
         "brak pamięci"},
        {"anything else thrown", []() -> int { throw 7; }, "nieznany błąd"},
    };
    // Kept across cases to match the queue's running count: waiting for 1 again in the second case
    // could return before its step arrived.
    std::size_t posted = 0;
    for (const Case& c : cases) {
        prompter.clear();
        bool done = false;
        auto task = dispatch::async(c.work).then_on_main([&](int) { done = true; });
        EXPECT_NO_THROW(main_.runWhenPosted(++posted)) << c.name;
        EXPECT_FALSE(done) << c.name;
        const std::vector<RecordingPrompter::Call> calls = prompter.calls();
        ASSERT_EQ(calls.size(), 1u) << c.name;
        EXPECT_EQ(calls[0].kind, MessageKind::Error) << c.name;
        EXPECT_EQ(calls[0].text.rfind("Praca wykonywana w tle nie została dokończona.", 0), 0u)
            << calls[0].text;
        EXPECT_NE(calls[0].text.find(c.detail), std::string::npos) << calls[0].text;
    }
}

TEST(DispatchWithoutWindowThread, AResultWithNowhereToGoIsDroppedNotRunElsewhere) {
    bool done = false;
    {
        auto task = dispatch::async([] { return 1; }).then_on_main([&](int) { done = true; });
        // With the work finished and the task then destroyed, done stays false only if the
        // continuation ran on neither thread.
        task.wait();
    }
    EXPECT_FALSE(done);
}

} // namespace
