/*
 * Builds titled boxes and fills them with radio buttons and their notes; the sizer that groupBox
 * returns is the kind addChoice adds to.
 */
#include "ui/widgets/group_box.h"

#include "ui/windows/window_helpers.h"

#include <wx/font.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace tavelon::ui {

wxStaticBoxSizer* groupBox(wxWindow* parent, int orientation, const wxString& title) {
    auto* box = new wxStaticBoxSizer(orientation, parent, title);
    // The frame's corner and the gaps either side of the title.
    constexpr int titleMargin = 24;
    // A title 100 pixels wide asks for at least 124; the -1 sets no minimum height.
    box->SetMinSize(wxSize(box->GetStaticBox()->GetTextExtent(title).x + titleMargin, -1));
    return box;
}

wxRadioButton* addChoice(wxStaticBoxSizer* box, const wxString& label, const wxString& note,
                         long style) {
    // The new controls become children of the static box itself, the parent wxWidgets recommends
    // for the contents of such a sizer.
    wxWindow* parent = box->GetStaticBox();
    auto* radio =
        new wxRadioButton(parent, wxID_ANY, label, wxDefaultPosition, wxDefaultSize, style);
    setFontWeight(radio, wxFONTWEIGHT_BOLD);
    box->Add(radio, 0, wxEXPAND | wxALL, 2);
    box->Add(new wxStaticText(parent, wxID_ANY, note), 0, wxEXPAND | wxALL, 2);
    return radio;
}

} // namespace tavelon::ui
