#pragma once

// The program's dispatcher: steps go to the application object's event queue (CallAfter) and
// run where the toolkit runs its events.

#include "Kestrel/KestrelBase/uidispatcher.h"

namespace tavelon::kestrel {

class TWxDispatcher : public IUiDispatcher {
public:
    // Without an application object the step is dropped, and logged.
    void post(std::function<void()> step) override;
    // Yields to the toolkit's event loop, when one runs, and runs the application's pending
    // events; sleeps a little (at most `wait`) when none were pending.
    void processPending(std::chrono::milliseconds wait) override;
};

} // namespace tavelon::kestrel
