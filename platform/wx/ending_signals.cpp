#include "platform/wx/ending_signals.h"

#include "platform/program_end.h"
#include "platform/wx/owner_window.h"

#include <glib-unix.h>
#include <glib.h>

#include <wx/dialog.h>
#include <wx/evtloop.h>

#include <csignal>

namespace tavelon::platform {

namespace {

// How often the windows are looked at again while they end: a modal window's loop ends only
// once the code that runs in it returns.
constexpr int kStepMilliseconds = 50;

} // namespace

EndingSignals::EndingSignals(std::function<void()> closeMain)
    : closeMain_(std::move(closeMain)) {
    // GLib's own handler only wakes the main loop; received() runs in the loop.
    sources_[0] = g_unix_signal_add(SIGTERM, &EndingSignals::received, this);
    sources_[1] = g_unix_signal_add(SIGINT, &EndingSignals::received, this);
    steps_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { step(); });
}

EndingSignals::~EndingSignals() {
    steps_.Stop();
    for (const unsigned source : sources_)
        if (source != 0)
            g_source_remove(source);
    forgetProgramEnd();
}

int EndingSignals::received(void* self) {
    auto* signals = static_cast<EndingSignals*>(self);
    requestProgramEnd();
    if (signals->closeMain_ && !signals->steps_.IsRunning())
        signals->steps_.Start(kStepMilliseconds);
    return G_SOURCE_CONTINUE;
}

void EndingSignals::step() {
    // Inside a yield, code of a window runs below (an export writing its rows): it sees the end
    // asked for and returns first, and its window may end itself on the way.
    const wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop || loop->IsYielding())
        return;
    // The innermost modal window first: the windows below it wait for its loop to end.
    if (wxDialog* modal = innermostModalDialog()) {
        modal->EndModal(wxID_CANCEL);
        return;
    }
    closeMain_();
}

} // namespace tavelon::platform
