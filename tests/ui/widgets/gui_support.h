#pragma once

// Helpers of the widget tests on a real display: a shown frame, keys sent as the toolkit sends
// them and the log captured; the event loop is turned by the GUI test driver.

#include "tavelon/test/window_controls.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/weakref.h>

#include <functional>
#include <vector>

namespace tavelon::ui::testing {

using tavelon::test::waitFor;
using tavelon::test::waitUntilPlaced;

// Runs execute(), which shows the dialog modally; once it is shown, steps run once inside its
// loop. A dialog still open after fifteen seconds is cancelled, and the case fails.
template <class Execute>
auto runShown(wxDialog* dialog, const std::function<void()>& steps, Execute execute) {
    bool pending = true;
    const auto shown = [&](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown() && pending) {
            pending = false;
            dialog->CallAfter([&steps] { steps(); });
        }
    };
    dialog->Bind(wxEVT_SHOW, shown);
    // Only the deadline counts: nothing is ever ready.
    const auto cancel = [dialog] {
        if (dialog->IsModal())
            dialog->EndModal(wxID_CANCEL);
    };
    tavelon::test::WhenReady guard([] { return false; }, [] {}, std::chrono::seconds(15), cancel,
                                   500);
    const auto result = execute();
    dialog->Unbind(wxEVT_SHOW, shown);
    EXPECT_FALSE(guard.timedOut) << "the dialog was still open";
    return result;
}

// A frame with a panel and a vertical sizer, shown and active; deleted at once at the end.
class TestFrame {
public:
    TestFrame()
        : frame_(new wxFrame(nullptr, wxID_ANY, "Tavelon"))
        , panel_(new wxPanel(frame_.get())) {
        panel_->SetSizer(new wxBoxSizer(wxVERTICAL));
    }
    ~TestFrame() { delete frame_.get(); }

    wxPanel* panel() const { return panel_; }
    template <class Window>
    Window* add(Window* window) {
        panel_->GetSizer()->Add(window, 0, wxEXPAND);
        return window;
    }
    // Shows the frame and waits until the toolkit has given it the keyboard focus.
    bool show() {
        frame_->SetSize(400, 300);
        panel_->Layout();
        frame_->Show();
        frame_->Raise();
        return waitFor([this] { return frame_->IsShownOnScreen() && frame_->IsActive(); });
    }
    // Moves the focus to the window and waits until the toolkit reports it there.
    static bool focus(wxWindow* window) {
        window->SetFocus();
        return waitFor([window] { return wxWindow::FindFocus() == window; });
    }

private:
    wxWeakRef<wxFrame> frame_;
    wxPanel* panel_;
};

// One typed key as the toolkit delivers it: the character event goes to the window (and its
// validator); when nothing swallowed it, the character lands at the end of the text, as the
// native entry would put it there.
inline bool typeKey(wxTextCtrl* entry, wxUniChar key) {
    wxKeyEvent event(wxEVT_CHAR);
    event.SetEventObject(entry);
    event.SetId(entry->GetId());
    event.m_uniChar = static_cast<wxChar>(key.GetValue());
    event.m_keyCode = key.IsAscii() ? static_cast<long>(key.GetValue()) : long(WXK_NONE);
    if (entry->GetEventHandler()->ProcessEvent(event))
        return false;
    entry->AppendText(wxString(key));
    return true;
}

inline wxString typeKeys(wxTextCtrl* entry, const wxString& keys) {
    for (wxUniChar key : keys)
        typeKey(entry, key);
    return entry->GetValue();
}

// The error messages (or those of the level given) logged while it lives.
class ErrorLog : public wxLog {
public:
    explicit ErrorLog(wxLogLevel level = wxLOG_Error)
        : level_(level)
        , previous_(wxLog::SetActiveTarget(this)) {}
    ~ErrorLog() override { wxLog::SetActiveTarget(previous_); }

    std::vector<wxString> errors;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override {
        if (level == level_)
            errors.push_back(message);
    }

private:
    wxLogLevel level_;
    wxLog* previous_;
};

} // namespace tavelon::ui::testing
