#pragma once

// The window thread of a program on the toolkit: steps go to the application object's event
// queue and run where the toolkit runs its events. On the toolkit's base part only, so that
// logic without windows posts its results back too.

#include "platform/dispatch.h"

namespace tavelon::platform {

class AppMainThread : public MainThread {
public:
    // Any thread. Without an application object the step is dropped, and logged.
    void post(std::function<void()> step) override;
};

// The poster installed last, else the application object's queue.
MainThread& appMainThread();

} // namespace tavelon::platform
