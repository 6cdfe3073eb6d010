#pragma once

// How work done on another thread hands its steps back to the user-interface thread: the
// program posts them to the toolkit's event queue, which its event loop runs; headless code and
// tests to a queue that they pump themselves. A dispatcher is the window thread of
// platform/dispatch.h.

#include "platform/dispatch.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace tavelon::kestrel {

class IUiDispatcher : public platform::MainThread {
public:
    // Any thread: the step runs later on the user-interface thread, steps in posting order.
    void post(std::function<void()> step) override = 0;
};

// Steps kept in a queue until the thread that owns the queue runs them.
class TQueueDispatcher : public IUiDispatcher {
public:
    void post(std::function<void()> step) override;
    // The queue's owner: runs the steps queued when it starts, not those they post in turn,
    // waiting at most `wait` when none is queued.
    void processPending(std::chrono::milliseconds wait);

    // Runs steps as they come until done() holds; false when the time runs out first.
    bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout);
    std::size_t pendingSteps() const;

private:
    mutable std::mutex lock_;
    std::condition_variable posted_;
    std::deque<std::function<void()>> steps_;
};

} // namespace tavelon::kestrel
