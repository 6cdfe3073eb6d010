#pragma once

// Asks for one text: picked from a list or typed into a labelled entry, which has the focus at
// the start, within string restrictions. OK with an empty or refused entry leaves the dialog
// open; the entry itself reports a refused text.

#include "platform/wx/dialog_base.h"
#include "ui/core/unit_def.h"

#include <wx/arrstr.h>

class wxListBox;
class wxStaticText;

namespace tavelon::ui {

class RestrictedTextCtrl;

class SelectItemDialog : public platform::DialogBase {
public:
    enum { listId = 1000 };

    explicit SelectItemDialog(wxWindow* parent);

    // Replaces the list's items, in the given order.
    void setItems(const wxArrayString& items);
    void setRestrictions(const StringRestrictions& restrictions);
    // The entry's label (translated by the caller); "Item name:" until set.
    void setPrompt(const wxString& prompt);
    // The entry's text at the last press of OK, accepted or not.
    wxString selectedItem() const;

    // The entry keeps what the caller or the user put there.
    bool TransferDataToWindow() override;

    void onSelected(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    wxListBox* list() const { return list_; }
    RestrictedTextCtrl* entry() const { return entry_; }
    wxStaticText* prompt() const { return prompt_; }

private:
    wxListBox* list_ = nullptr;
    RestrictedTextCtrl* entry_ = nullptr;
    wxStaticText* prompt_ = nullptr;
    wxString selectedItem_;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tavelon::ui
