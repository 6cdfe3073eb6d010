#pragma once

// The program's dispatcher: steps go to the application object's event queue (CallAfter) and
// run where the toolkit runs its events.

#include "Kestrel/KestrelBase/uidispatcher.h"

namespace tavelon::kestrel {

class TWxDispatcher : public IUiDispatcher {
public:
    // Without an application object the step is dropped, and logged.
    void post(std::function<void()> step) override;
};

} // namespace tavelon::kestrel
