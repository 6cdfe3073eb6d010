// A scripted window with a box of its own over it: the window opens, says something in a box as
// it opens (as a window whose first read fails does), and its step ends it. Ending a window while
// its box's loop runs inside its own would end the box's loop instead and leave the window's
// turning for ever, hidden, so the step must wait until the box is gone.

#include "tavelon/test/modal_hook.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/evtloop.h>
#include <wx/generic/msgdlgg.h>
#include <wx/timer.h>

#include <string>
#include <vector>

using namespace tavelon::test;

namespace {

TEST(ModalScript, AWindowIsEndedByItsStepOnlyOnceItsOwnBoxIsGone) {
    ModalScript script;
    script.boxesShown = 1;
    std::vector<std::string> order;
    script.add([&](wxDialog* window) {
        order.push_back("step");
        window->EndModal(wxID_CANCEL);
    });
    wxDialog window(nullptr, wxID_ANY, wxString::FromUTF8("Okno z komunikatem"));
    // The box opens from the window's own loop, before the script's first look at the window.
    wxTimer opening;
    opening.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxGenericMessageDialog box(&window, wxString::FromUTF8("Nie udało się odczytać danych."));
        box.ShowModal();
        order.push_back("box closed");
    });
    opening.StartOnce(1);
    // Should the window's loop be left turning, it is stopped, so that the fault fails the
    // test rather than hanging the program.
    bool returned = false;
    bool stranded = false;
    wxTimer guard;
    guard.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (returned || window.IsModal())
            return;
        stranded = true;
        guard.Stop();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->Exit(wxID_ABORT);
    });
    guard.Start(10000);
    const int ended = window.ShowModal();
    returned = true;
    guard.Stop();
    EXPECT_FALSE(stranded) << "the window's loop went on after the window had ended";
    EXPECT_EQ(ended, wxID_CANCEL);
    EXPECT_EQ(order, (std::vector<std::string>{"box closed", "step"}));
    EXPECT_EQ(script.boxes,
              std::vector<wxString>{wxString::FromUTF8("Nie udało się odczytać danych.")});
    EXPECT_FALSE(script.timedOut);
}

} // namespace
