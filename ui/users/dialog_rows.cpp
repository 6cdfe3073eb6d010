#include "ui/users/dialog_rows.h"

#include "ui/widgets/bold_static_text.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

namespace tavelon::ui {

void addDialogRow(wxWindow* dialog, wxBoxSizer* column, const wxString& label, wxWindow* control,
                  int proportion, bool borderOnTop) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* text = new BoldStaticText(dialog, label);
    // Labels line up at 100 wide, or as wide as their words: the spacer holds the 100, the label
    // keeps its own best size, measured again at every layout.
    auto* labelColumn = new wxBoxSizer(wxVERTICAL);
    labelColumn->Add(100, 0);
    labelColumn->Add(text, 0);
    row->Add(labelColumn, 0, wxLEFT, 3);
    row->Add(control, 1, wxRIGHT | (borderOnTop ? wxTOP : 0), 3);
    column->Add(row, proportion, wxEXPAND | wxALL, 3);
}

void addDialogButtons(wxWindow* dialog, wxBoxSizer* column) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(dialog, wxID_OK, _("&OK"));
    auto* cancel = new wxButton(dialog, wxID_CANCEL, _("&Cancel"));
    row->Add(ok, 0, wxALL, 3);
    row->Add(cancel, 0, wxALL, 3);
    ok->Disable();
    column->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
}

void limitLength(wxTextCtrl* field, int maximum) {
    if (maximum > 0)
        field->SetMaxLength(static_cast<unsigned long>(maximum));
}

} // namespace tavelon::ui
