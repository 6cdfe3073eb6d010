#include "platform/wx/loop_turning.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/utils.h>

#include <gdk/gdk.h>

namespace tavelon::platform {

bool turnLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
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

void paintAndTakeWaitingInput() {
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT);
    // The paint's requests leave now, not at the next look for input.
    if (GdkDisplay* display = gdk_display_get_default())
        gdk_display_flush(display);
}

void runEventsLeftAfterTheLoop() {
    if (wxTheApp)
        wxTheApp->ProcessPendingEvents();
}

} // namespace tavelon::platform
