/*
 * Holds posted steps in a queue until a thread pumps them, in posting order. The mutex covers the
 * queue alone, never a running step, and the condition variable ends a pump's wait when a step
 * arrives.
 */
#include "uidispatcher.h"

#include <algorithm>
#include <utility>

namespace tavelon::kestrel {

void TQueueDispatcher::post(std::function<void()> step) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        steps_.push_back(std::move(step));
    }
    posted_.notify_all();
}

void TQueueDispatcher::processPending(std::chrono::milliseconds wait) {
    std::size_t count = 0;
    {
        std::unique_lock<std::mutex> guard(lock_);
        posted_.wait_for(guard, wait, [this] { return !steps_.empty(); });
        // Fixing the count here bounds the call: if two steps are queued and the first posts a
        // third, two run and the third waits for the next call.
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

bool TQueueDispatcher::pumpUntil(const std::function<bool()>& done,
                                 std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return false;
        // Rounding up keeps a remainder of 0.4 ms from becoming a zero wait, which would spin.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        // The 50 ms cap gets done() tested again even when it turns true without a step being
        // posted.
        processPending(std::min(left, std::chrono::milliseconds(50)));
    }
    return true;
}

std::size_t TQueueDispatcher::pendingSteps() const {
    std::lock_guard<std::mutex> guard(lock_);
    return steps_.size();
}

} // namespace tavelon::kestrel
