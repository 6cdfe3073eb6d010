#include "platform/program_end.h"

#include <atomic>

namespace tavelon::platform {

namespace {

// One per process, as the signals that set it are.
std::atomic<bool> endRequested{false};

} // namespace

void requestProgramEnd() {
    endRequested.store(true);
}

void forgetProgramEnd() {
    endRequested.store(false);
}

bool programEndRequested() {
    return endRequested.load();
}

} // namespace tavelon::platform
