#pragma once

// What the watchers linked beside the program's own main share: a look repeated on a timer of
// the program's loop, the login's and the forms' buttons pressed as a user presses them, and the
// register once it shows the rows of its first read.

#include "Kestrel/KestrelSqlGui/DbEditorFormUnit.h"
#include "Kestrel/KestrelSqlGui/idbeditordialog.h"
#include "main/register/MainModuleUnit.h"
#include "platform/wx/window_mapping.h"

#include <wx/bmpbuttn.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <utility>
#include <vector>

namespace tavelon::bench {

inline double epochNow() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Runs the look every interval (milliseconds) until it answers true.
class Poll : public wxTimer {
public:
    explicit Poll(std::function<bool()> look, int interval = 5)
        : look_(std::move(look)) {
        Start(interval);
    }
    void Notify() override {
        if (look_())
            Stop();
    }

private:
    std::function<bool()> look_;
};

// The button pressed as a click presses it.
inline void click(wxWindow& button) {
    wxCommandEvent event(wxEVT_BUTTON, button.GetId());
    event.SetEventObject(&button);
    button.ProcessWindowEvent(event);
}

// The control below window whose label is the text; null when none is.
inline wxWindow* labelled(wxWindow& window, const wxString& label) {
    for (wxWindow* child : window.GetChildren()) {
        if (child->GetLabel() == label)
            return child;
        if (wxWindow* found = labelled(*child, label))
            return found;
    }
    return nullptr;
}

// The picture buttons below window but OK: the login's steps on to the password and OK.
inline void collectNext(wxWindow& window, std::vector<wxWindow*>& out) {
    for (wxWindow* child : window.GetChildren()) {
        if (auto* button = dynamic_cast<wxBitmapButton*>(child);
            button && button->GetId() != wxID_OK)
            out.push_back(button);
        collectNext(*child, out);
    }
}

// The register's form once it is on the screen with the rows of its first read.
inline tavelon::kestrel::TDbEditorForm* registerWithRows() {
    tavelon::assets::TMainModule* module = tavelon::assets::MainModule;
    tavelon::kestrel::IDbEditorDialog* window = module ? module->TavelonDb : nullptr;
    if (!window || !window->hasForm())
        return nullptr;
    tavelon::kestrel::TDbEditorForm* form = window->form();
    if (!form->IsShownOnScreen() || !tavelon::platform::framedCorner(*form))
        return nullptr;
    tavelon::kestrel::TDataSet* rows = form->dataSource().DataSet();
    if (!rows || !rows->Active() || rows->RecordCount() <= 0)
        return nullptr;
    return form;
}

} // namespace tavelon::bench
