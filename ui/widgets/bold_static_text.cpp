#include "ui/widgets/bold_static_text.h"

namespace tavelon::ui {

BoldStaticText::BoldStaticText(wxWindow* parent, const wxString& label)
    : wxStaticText(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, 0,
                   wxStaticTextNameStr) {
    wxFont bold = GetFont();
    bold.SetWeight(wxFONTWEIGHT_BOLD);
    SetFont(bold);
}

} // namespace tavelon::ui
