#include "platform/wx/window_mapping.h"

#include <wx/app.h>
#include <wx/toplevel.h>
#include <wx/utils.h>

namespace tavelon::platform {

bool waitUntilMapped(wxTopLevelWindow& window, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + limit;
    wxRect last;
    auto since = Clock::now();
    while (Clock::now() < end) {
        wxTheApp->Yield(true);
        const wxRect now = window.GetScreenRect();
        if (!window.IsShownOnScreen() || now != last) {
            last = now;
            since = Clock::now();
        } else if (Clock::now() - since >= std::chrono::milliseconds(100)) {
            return true;
        }
        wxMilliSleep(5);
    }
    return false;
}

} // namespace tavelon::platform
