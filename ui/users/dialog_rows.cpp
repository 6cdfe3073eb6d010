#include "ui/users/dialog_rows.h"

#include "ui/widgets/bold_static_text.h"

#include <wx/button.h>
#include <wx/intl.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <vector>

namespace tavelon::ui {

void addDialogRow(wxWindow* dialog, wxBoxSizer* column, const wxString& label, wxWindow* control,
                  int proportion, bool borderOnTop) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* text = new BoldStaticText(dialog, label);
    // The spacer holds the label column's width: 100 until lineUpDialogLabels widens every row's
    // to the widest label, so that the controls start in one line.
    auto* labelColumn = new wxBoxSizer(wxVERTICAL);
    labelColumn->Add(100, 0);
    labelColumn->Add(text, 0);
    row->Add(labelColumn, 0, wxLEFT, 3);
    row->Add(control, 1, wxRIGHT | (borderOnTop ? wxTOP : 0), 3);
    column->Add(row, proportion, wxEXPAND | wxALL, 3);
}

void lineUpDialogLabels(wxBoxSizer* column) {
    std::vector<wxSizerItem*> spacers;
    int widest = 100;
    for (wxSizerItem* row : column->GetChildren()) {
        wxSizer* cells = row->GetSizer();
        if (!cells || cells->GetItemCount() == 0)
            continue;
        wxSizer* labelColumn = cells->GetItem(static_cast<size_t>(0))->GetSizer();
        if (!labelColumn || labelColumn->GetItemCount() != 2)
            continue;
        wxSizerItem* spacer = labelColumn->GetItem(static_cast<size_t>(0));
        wxWindow* label = labelColumn->GetItem(static_cast<size_t>(1))->GetWindow();
        if (!spacer->IsSpacer() || !label)
            continue;
        spacers.push_back(spacer);
        // Before the dialog is on screen the toolkit may still measure the plain font: the bold
        // text's own extent, with the couple of pixels a label draws around it, is the floor.
        constexpr int labelMargin = 2;
        widest = std::max({widest, label->GetBestSize().x,
                           label->GetTextExtent(label->GetLabel()).x + labelMargin});
    }
    for (wxSizerItem* spacer : spacers)
        spacer->AssignSpacer(widest, 0);
}

void addDialogButtons(wxWindow* dialog, wxBoxSizer* column) {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(dialog, wxID_OK, _("&OK"));
    auto* cancel = new wxButton(dialog, wxID_CANCEL, _("&Cancel"));
    row->Add(ok, 0, wxALL, 3);
    row->Add(cancel, 0, wxALL, 3);
    ok->Disable();
    // The window's default: Enter in a list, which keeps the key for its items, hands it on to
    // the default button.
    ok->SetDefault();
    column->Add(row, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 3);
}

void limitLength(wxTextCtrl* field, int maximum) {
    if (maximum > 0)
        field->SetMaxLength(static_cast<unsigned long>(maximum));
}

} // namespace tavelon::ui
