#include "platform/dispatch.h"

#include <cstdio>

namespace tavelon::platform {

namespace {

// Where nothing runs a window thread's queue: a step posted would never run.
class NoMainThread : public MainThread {
public:
    void post(std::function<void()>) override {
        std::fputs("tavelon: no window thread installed: a step posted to it is dropped\n", stderr);
    }
};

} // namespace

MainThread& MainThread::current() {
    static NoMainThread none;
    return InstalledService<MainThread>::currentOr(none);
}

} // namespace tavelon::platform
