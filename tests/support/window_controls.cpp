/*
 * Drives wxWidgets windows from a test by sending events to their handlers and by turning the
 * event loop until something holds. waitFor is the base of the other waits: settle, keepsHolding
 * and waitUntilPlaced all run through it. A window counts as placed when its rectangle has stayed
 * still and the display server holds a matching size. WhenReady and Watch run on timer ticks
 * instead, so they can act while the test's own code is blocked, as in a modal loop.
 */
#include "tavelon/test/window_controls.h"

#include <wx/app.h>
#include <wx/event.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace tavelon::test {

// The handler has run by the time this returns, as the event is processed directly and not queued.
void clickButton(wxWindow* button) {
    ASSERT_NE(button, nullptr);
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

void clickButton(wxWindow* window, int id) {
    ASSERT_NE(window, nullptr);
    wxWindow* button = window->FindWindow(id);
    // A fatal assertion leaves only this function; the calling test goes on unless it checks for
    // the failure itself.
    ASSERT_NE(button, nullptr) << "no button " << id;
    clickButton(button);
}

void clickTool(wxWindow* toolBar, int id) {
    ASSERT_NE(toolBar, nullptr);
    wxCommandEvent event(wxEVT_TOOL, id);
    event.SetEventObject(toolBar);
    toolBar->ProcessWindowEvent(event);
}

void pressKey(wxWindow& window, int key) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = key;
    event.SetEventObject(&window);
    window.GetEventHandler()->ProcessEvent(event);
}

void processPending(int rounds) {
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->ProcessPendingEvents();
        // Idle handlers may queue new events, which the next round delivers.
        wxTheApp->ProcessIdle();
    }
}

// The condition is looked at before the clock, so one that already holds succeeds even with a wait
// of 0 ms.
bool waitFor(FunctionRef<bool()> condition, long milliseconds) {
    const wxLongLong end = wxGetLocalTimeMillis() + milliseconds;
    while (!condition()) {
        if (wxGetLocalTimeMillis() > end)
            return false;
        // The true makes a call from inside another yield return quietly instead of raising an
        // assertion.
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    }
    return true;
}

void settle(long milliseconds) {
    // A condition that never holds makes waitFor spend the whole time turning the event loop.
    waitFor([] { return false; }, milliseconds);
}

// Waits for the condition to fail, so running out of time is the success. It is sampled between
// turns of the loop: a change shorter than one turn can go unseen.
bool keepsHolding(FunctionRef<bool()> condition, long milliseconds) {
    return !waitFor([&] { return !condition(); }, milliseconds);
}

// True also when there is nothing to compare: no top-level window, no title, or no server window
// found by that title.
bool agreesWithServer(wxWindow& window) {
    auto* top = dynamic_cast<wxTopLevelWindow*>(&window);
    if (!top || top->GetTitle().empty())
        return true;
    const std::vector<wxSize> sizes = serverSizes(top->GetTitle());
    if (sizes.empty())
        return true;
    const wxSize client = top->GetClientSize();
    // A frame's client size leaves out its menu, tool and status bars, which the server's area may
    // include. With a client of 800x600 a frame accepts server sizes from 800x600 to 800x720, a
    // dialog only 800x600.
    const int bars = dynamic_cast<wxDialog*>(top) ? 0 : 120;
    return std::any_of(sizes.begin(), sizes.end(), [&](const wxSize& size) {
        return size.x == client.x && size.y >= client.y && size.y <= client.y + bars;
    });
}

::testing::AssertionResult waitUntilPlaced(wxWindow& window, long milliseconds) {
    wxRect last;
    wxLongLong since = 0;
    const bool placed = waitFor(
        [&] {
            const wxRect now = window.GetScreenRect();
            const wxLongLong time = wxGetLocalTimeMillis();
            // A window still the size of its bare frame is not yet sized by its program.
            constexpr int kBareFrame = 40;
            // Any move, resize or hiding restarts the 300 ms of stillness asked for below.
            if (!window.IsShownOnScreen() || now != last || now.width <= kBareFrame ||
                now.height <= kBareFrame) {
                last = now;
                since = time;
                return false;
            }
            if (time - since < 300)
                return false;
            // The toolkit may hold a size the window manager has not given (a bare frame just
            // after showing, or before the frame's measure is known): what the server holds
            // decides. A window without a manager or of a title it cannot find is not checked.
            if (!agreesWithServer(window)) {
                // Restarting the clock also spaces out the server queries: after a mismatch at
                // 1300 ms the next comparison comes no sooner than 1600 ms.
                since = time;
                return false;
            }
            return true;
        },
        milliseconds);
    if (placed)
        return ::testing::AssertionSuccess();
    // What each side held when the wait gave up, so that a failure says which never settled.
    const auto text = [](const wxRect& r) {
        return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" +
               std::to_string(r.x) + "+" + std::to_string(r.y);
    };
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    failure << "not placed within " << milliseconds << " ms: shown " << window.IsShownOnScreen()
            << ", the toolkit's frame " << text(window.GetScreenRect()) << " client "
            << window.GetClientSize().x << "x" << window.GetClientSize().y;
    if (auto* top = dynamic_cast<wxTopLevelWindow*>(&window)) {
        failure << ", the server's client areas of \"" << top->GetTitle().utf8_string() << "\":";
        for (const wxRect& held : serverRects(top->GetTitle()))
            failure << " " << text(held);
    }
    return failure;
}

::testing::AssertionResult centredOver(const wxRect& shown, const wxRect& under) {
    constexpr int kSlack = 40;
    // For example, 400x300 at 350,250 has its centre at 550,400; over 800x600 at 100,100, centred
    // at 500,400, it is off by 50,0 and fails.
    const wxPoint off = wxPoint(shown.x + shown.width / 2, shown.y + shown.height / 2) -
                        wxPoint(under.x + under.width / 2, under.y + under.height / 2);
    if (std::abs(off.x) <= kSlack && std::abs(off.y) <= kSlack)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << shown.x << "," << shown.y << " " << shown.width << "x" << shown.height << " over "
           << under.x << "," << under.y << " " << under.width << "x" << under.height
           << ": its centre off by " << off.x << "," << off.y;
}

wxRect placedRect(wxTopLevelWindow& window) {
    waitUntilPlaced(window);
    const std::vector<wxRect> held = serverRects(window.GetTitle(), true);
    if (held.empty())
        return window.GetScreenRect();
    // Of several windows of one title, the one nearest to what the toolkit believes.
    const wxRect believed = window.GetScreenRect();
    // The sum of the differences in position and size: against a believed 800x600 at 100,100, the
    // same size at 100,130 scores 30 and wins over one at 400,100, which scores 300.
    const auto distance = [&](const wxRect& rect) {
        return std::abs(rect.x - believed.x) + std::abs(rect.y - believed.y) +
               std::abs(rect.width - believed.width) + std::abs(rect.height - believed.height);
    };
    return *std::min_element(held.begin(), held.end(), [&](const wxRect& a, const wxRect& b) {
        return distance(a) < distance(b);
    });
}

WhenReady::WhenReady(std::function<bool()> ready, std::function<void()> step,
                     std::chrono::milliseconds timeout, std::function<void()> giveUp, int interval)
    : ready_(std::move(ready))
    , step_(std::move(step))
    , giveUp_(std::move(giveUp))
    , deadline_(std::chrono::steady_clock::now() + timeout) {
    Start(interval);
}

WhenReady::~WhenReady() {
    Stop();
}

void WhenReady::Notify() {
    // The deadline comes first, so a condition that turns true too late runs giveUp_ and not
    // step_. At most one of the two is called, and once.
    if (std::chrono::steady_clock::now() > deadline_) {
        timedOut = true;
        Stop();
        if (giveUp_)
            giveUp_();
        return;
    }
    if (!loopTurnsFreely() || !ready_())
        return;
    // Stopped before the step, since the step may run an event loop of its own in which further
    // ticks would start it again.
    Stop();
    ran = true;
    step_();
}

Watch::Watch(std::function<void()> look, int interval)
    : look_(std::move(look)) {
    Start(interval);
}

Watch::~Watch() {
    // No tick may reach look_ once the members are being destroyed.
    Stop();
}

void Watch::Notify() {
    look_();
}

int runModal(wxDialog& dialog, FunctionRef<void()> step, std::chrono::milliseconds timeout,
             int ending) {
    // The driver must exist before ShowModal, which blocks until the dialog ends. It is destroyed
    // before this function returns, so holding step and dialog by reference is sound.
    WhenShown<wxDialog> driver({[&step](wxDialog&) { step(); }}, timeout, ending,
                               [&dialog] { return &dialog; });
    return dialog.ShowModal();
}

} // namespace tavelon::test
