/*
 * Forwards each step to the application's main-thread queue, moving the callable along.
 */
#include "uidispatcherwx.h"

#include "platform/wx/main_thread.h"

#include <utility>

namespace tavelon::kestrel {

void TWxDispatcher::post(std::function<void()> step) {
    platform::AppMainThread().post(std::move(step));
}

} // namespace tavelon::kestrel
