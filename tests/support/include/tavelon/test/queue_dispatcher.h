#pragma once

// The window thread of headless tests and the benchmark programs: steps other threads post are
// kept in a queue until the thread that owns it pumps them, where the program's toolkit would
// run them from its event loop.

#include "Kestrel/KestrelBase/uidispatcher.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <utility>

namespace tavelon::test {

class QueueDispatcher : public kestrel::IUiDispatcher {
public:
    void post(std::function<void()> step) override {
        {
            std::lock_guard<std::mutex> guard(lock_);
            steps_.push_back(std::move(step));
        }
        posted_.notify_all();
    }

    // The queue's owner: runs the steps queued when it starts, not those they post in turn,
    // waiting at most `wait` when none is queued.
    void processPending(std::chrono::milliseconds wait) {
        std::size_t count = 0;
        {
            std::unique_lock<std::mutex> guard(lock_);
            posted_.wait_for(guard, wait, [this] { return !steps_.empty(); });
            count = steps_.size();
        }
        // One at a time and without the lock: a step may post further steps, and a step that
        // throws leaves the others queued.
        for (; count > 0; --count) {
            std::function<void()> step;
            {
                std::lock_guard<std::mutex> guard(lock_);
                step = std::move(steps_.front());
                steps_.pop_front();
            }
            step();
        }
    }

    // Runs steps as they come until done() holds; false when the time runs out first.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!done()) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= deadline)
                return false;
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
            processPending(std::min(left, std::chrono::milliseconds(50)));
        }
        return true;
    }

    std::size_t pendingSteps() const {
        std::lock_guard<std::mutex> guard(lock_);
        return steps_.size();
    }

private:
    mutable std::mutex lock_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> steps_;
};

} // namespace tavelon::test
