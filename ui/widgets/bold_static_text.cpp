/*
 * Sets a bold font and widens the best size to fit it.
 */
#include "ui/widgets/bold_static_text.h"

#include <algorithm>

namespace tavelon::ui {

BoldStaticText::BoldStaticText(wxWindow* parent, const wxString& label)
    : wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                   wxStaticTextNameStr) {
    wxFont bold = GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    SetFont(bold);
    InvalidateBestSize();
}

wxSize BoldStaticText::DoGetBestSize() const {
    const wxSize best = wxStaticText::DoGetBestSize();
    const wxSize extent = GetTextExtent(GetLabel());
    // Each axis takes its larger value: a base size of 80x16 and a text extent of 92x15 give
    // 92x16.
    return wxSize(std::max(best.x, extent.x), std::max(best.y, extent.y));
}

} // namespace tavelon::ui
