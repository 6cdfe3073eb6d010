#pragma once

// Whether a test's step may begin now. A step begun inside a yield (the program's own, say the
// layout a window does as it opens, or a test's wait) cannot turn the event loop itself: the
// toolkit makes a yield within a yield do nothing, so the step's waits see no event of the
// server until it returns, and what it checks is the screen of some time ago.

#include <wx/evtloop.h>

namespace tavelon::test {

inline bool loopTurnsFreely() {
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    return !loop || !loop->IsYielding();
}

} // namespace tavelon::test
