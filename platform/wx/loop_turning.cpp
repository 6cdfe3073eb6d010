/*
 * Hands control to the toolkit's events from inside running code, so handlers may run before these
 * calls return.
 */
#include "platform/wx/loop_turning.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

namespace tavelon::platform {

bool turnLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        // Looked at only between turns: a handler that runs 300 ms overruns a limit of 100 ms.
        if (std::chrono::steady_clock::now() >= end)
            return false;
        wxTheApp->Yield(true);
        wxMilliSleep(2);
    }
    return true;
}

void takeWaitingInput() {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_USER_INPUT);
}

void runEventsLeftAfterTheLoop() {
    if (wxTheApp)
        wxTheApp->ProcessPendingEvents();
}

} // namespace tavelon::platform
