#pragma once

// Waiting without a window loop for what another thread, process or the server does: the
// condition is asked again every few milliseconds until it holds. The limit is only the point
// of giving up on something that never comes, never a measure: on a busy machine a condition may
// take long and the test still passes. A test with windows turns the event loop instead
// (tavelon/test/window_controls.h).

#include <chrono>
#include <thread>

namespace tavelon::test {

// True once condition() holds; false when it still did not after the limit.
template <class Condition>
bool eventually(Condition condition,
                std::chrono::milliseconds limit = std::chrono::milliseconds(30000)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Whether the condition still holds after that time, asked every few milliseconds: for a check
// that something does not happen (no further signal, no second row), never to wait for
// something that does.
template <class Condition>
bool keepsHolding(Condition condition, std::chrono::milliseconds time) {
    return !eventually([&] { return !condition(); }, time);
}

} // namespace tavelon::test
