#pragma once

// The library's report window as the bench programs look into it: its controls found, its
// buttons clicked as the user clicks them, its page count read.

#include <wx/dialog.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include <vector>

namespace tavelon::bench {

// The report window's button and field ids.
enum ReportWindowId {
    printId = 6001,
    saveId = 6002,
    closeId = 6004,
    lastId = 6008,
    pageFieldId = 6009
};

// The first control of the type in the window or below it; null when none is.
template <class Control>
Control* findControl(wxWindow* window) {
    if (auto* control = dynamic_cast<Control*>(window))
        return control;
    for (wxWindow* child : window->GetChildren())
        if (Control* control = findControl<Control>(child))
            return control;
    return nullptr;
}

inline void clickButton(wxDialog& dialog, int id) {
    if (wxWindow* button = dialog.FindWindow(id)) {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(event);
    }
}

// The page count once the whole report has been read: "z 12", not "z 12 na razie"; 0 before.
inline long finalPageCount(wxDialog& dialog) {
    std::vector<wxWindow*> windows{&dialog};
    for (std::size_t i = 0; i < windows.size(); ++i) {
        for (wxWindow* child : windows[i]->GetChildren())
            windows.push_back(child);
        auto* label = dynamic_cast<wxStaticText*>(windows[i]);
        if (!label || !label->IsShown())
            continue;
        long count = 0;
        if (label->GetLabel().AfterFirst(' ').ToLong(&count) && count > 0)
            return count;
    }
    return 0;
}

} // namespace tavelon::bench
