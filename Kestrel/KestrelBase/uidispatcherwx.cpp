#include "uidispatcherwx.h"

#include "Kestrel/KestrelBase/idebug.h"

#include <wx/app.h>
#include <wx/evtloop.h>

#include <algorithm>
#include <thread>
#include <utility>

namespace tavelon::kestrel {

void TWxDispatcher::post(std::function<void()> step) {
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app) {
        KESTREL_LOG("No application object: a step for the user-interface thread is dropped");
        return;
    }
    // Queuing an event is safe from any thread.
    app->CallAfter(std::move(step));
}

void TWxDispatcher::processPending(std::chrono::milliseconds wait) {
    wxAppConsole* app = wxAppConsole::GetInstance();
    if (!app)
        return;
    const bool pending = app->HasPendingEvents();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_ALL);
    app->ProcessPendingEvents();
    if (!pending)
        std::this_thread::sleep_for(std::min(wait, std::chrono::milliseconds(5)));
}

} // namespace tavelon::kestrel
