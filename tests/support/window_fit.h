#pragma once

// Whether a window fits its content: every shown control at least as large as its best size
// (the size at which its text and picture show whole).

#include <wx/control.h>
#include <wx/window.h>

#include <string>
#include <vector>

namespace tavelon::test {

// The shown controls under the window that are smaller than their best size, one line each:
// the control's class, its label, its best size and its shown size.
inline std::vector<std::string> cutControls(wxWindow& window) {
    std::vector<std::string> out;
    for (wxWindow* child : window.GetChildren()) {
        if (!child->IsShown())
            continue;
        if (auto* control = dynamic_cast<wxControl*>(child)) {
            const wxSize best = control->GetBestSize();
            const wxSize shown = control->GetSize();
            if (best.x > shown.x || best.y > shown.y)
                out.push_back(wxString(control->GetClassInfo()->GetClassName()).utf8_string() +
                              " '" + control->GetLabel().utf8_string() + "' best " +
                              std::to_string(best.x) + "x" + std::to_string(best.y) + " shown " +
                              std::to_string(shown.x) + "x" + std::to_string(shown.y));
        }
        for (const std::string& line : cutControls(*child))
            out.push_back(line);
    }
    return out;
}

} // namespace tavelon::test
