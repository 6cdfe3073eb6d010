#include "platform/wx/window_mapping.h"

#include "platform/wx/loop_turning.h"

#include <wx/toplevel.h>

namespace tavelon::platform {

bool waitUntilMapped(wxTopLevelWindow& window, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    wxRect last;
    auto since = Clock::now();
    return turnLoopUntil(
        [&] {
            const wxRect now = window.GetScreenRect();
            if (!window.IsShownOnScreen() || now != last) {
                last = now;
                since = Clock::now();
                return false;
            }
            return Clock::now() - since >= std::chrono::milliseconds(100);
        },
        limit);
}

bool waitUntilReportedAt(wxTopLevelWindow& window, const wxRect& asked,
                         std::chrono::milliseconds limit) {
    return turnLoopUntil([&] { return window.GetRect() == asked; }, limit);
}

} // namespace tavelon::platform
