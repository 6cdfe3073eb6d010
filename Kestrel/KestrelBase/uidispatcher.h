#pragma once

// How work done on another thread hands its steps back to the user-interface thread: the
// program posts them to the toolkit's event queue, which its event loop runs (the headless tests
// and the bench to a queue they pump themselves, tavelon/test/queue_dispatcher.h). A dispatcher
// is the window thread of platform/dispatch.h.

#include "platform/dispatch.h"

#include <functional>

namespace tavelon::kestrel {

class IUiDispatcher : public platform::MainThread {
public:
    // Any thread: the step runs later on the user-interface thread, steps in posting order.
    void post(std::function<void()> step) override = 0;
};

} // namespace tavelon::kestrel
