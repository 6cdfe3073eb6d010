#pragma once

// A shown top-level window for the widget tests, gone at the end of the test; shown means on
// screen, active and with the focus where it was put.

#include "tavelon/test/window_controls.h"

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/weakref.h>

namespace tavelon::test {

class ShownFrame {
public:
    explicit ShownFrame(const wxSize& size = wxSize(400, 300))
        : frame_(new wxFrame(nullptr, wxID_ANY, "Tavelon", wxDefaultPosition, size)) {
        frame_->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    ~ShownFrame() {
        // At once, not at the next idle time: the next test finds no window of this one.
        delete frame_.get();
    }
    // Shows the frame at the front, with the keyboard focus in the window given.
    void showWithFocusIn(wxWindow* focus) {
        frame_->Layout();
        frame_->Show();
        frame_->Raise();
        if (focus)
            focus->SetFocus();
        waitFor([&] {
            return frame_->IsShownOnScreen() && frame_->IsActive() &&
                   (!focus || wxWindow::FindFocus() == focus);
        });
    }
    wxFrame* operator->() const { return frame_.get(); }
    wxFrame* get() const { return frame_.get(); }

private:
    wxWeakRef<wxFrame> frame_;
};

} // namespace tavelon::test
