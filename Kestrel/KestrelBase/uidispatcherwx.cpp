#include "uidispatcherwx.h"

#include "platform/wx/main_thread.h"

#include <wx/app.h>

#include <algorithm>
#include <thread>
#include <utility>

namespace tavelon::kestrel {

void TWxDispatcher::post(std::function<void()> step) {
    platform::AppMainThread().post(std::move(step));
}

void TWxDispatcher::processPending(std::chrono::milliseconds wait) {
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app)
        return;
    // Only the posted steps: the toolkit's own events wait for the event loop, so no handler
    // runs inside another one's wait.
    const bool pending = app->HasPendingEvents();
    app->ProcessPendingEvents();
    if (!pending)
        std::this_thread::sleep_for(std::min(wait, std::chrono::milliseconds(5)));
}

} // namespace tavelon::kestrel
