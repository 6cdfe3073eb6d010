#include "ui/widgets/select_item_dialog.h"

#include "ui/widgets/restricted_text_ctrl.h"

#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace tavelon::ui {

SelectItemDialog::SelectItemDialog(wxWindow* parent)
    : DialogBase(parent, wxID_ANY, wxEmptyString) {
    list_ = new wxListBox(this, listId, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                          wxLB_SINGLE | wxLB_NEEDED_SB);
    entry_ = new RestrictedTextCtrl(this, wxID_ANY);
    prompt_ = new wxStaticText(this, wxID_ANY, _("Item name:"));
    auto* line = new wxBoxSizer(wxHORIZONTAL);
    line->Add(prompt_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 6);
    line->Add(entry_, 1, wxEXPAND);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list_, 1, wxEXPAND);
    sizer->Add(line, 0, wxEXPAND | wxTOP, 4);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND);
    SetSizer(sizer);
    // Never below what its controls need, and at first at least 300 x 300.
    fitToContent();
    wxSize size = GetSize();
    size.IncTo(wxSize(300, 300));
    SetSize(size);
    // A name is typed at once: the focus starts in the entry, not in the list.
    setInitialFocus(entry_);
}

void SelectItemDialog::setPrompt(const wxString& prompt) {
    prompt_->SetLabel(prompt);
    Layout();
}

void SelectItemDialog::setItems(const wxArrayString& items) {
    list_->Set(items);
}

void SelectItemDialog::setRestrictions(const StringRestrictions& restrictions) {
    entry_->setRestrictions(restrictions);
}

wxString SelectItemDialog::selectedItem() const {
    return selectedItem_;
}

bool SelectItemDialog::TransferDataToWindow() {
    return true;
}

void SelectItemDialog::onSelected(wxCommandEvent&) {
    entry_->SetValue(list_->GetStringSelection());
}

void SelectItemDialog::OnOK(wxCommandEvent&) {
    selectedItem_ = entry_->GetValue();
    if (selectedItem_.empty() || !Validate())
        return;
    if (IsModal()) {
        EndModal(wxID_OK);
    } else {
        SetReturnCode(wxID_OK);
        Show(false);
    }
}

// clang-format off
wxBEGIN_EVENT_TABLE(SelectItemDialog, platform::DialogBase)
    EVT_LISTBOX(SelectItemDialog::listId, SelectItemDialog::onSelected)
    EVT_BUTTON(wxID_OK, SelectItemDialog::OnOK)
wxEND_EVENT_TABLE()
// clang-format on

} // namespace tavelon::ui
