#pragma once

// The select-item dialog's window: a list of entries over a labelled edit line and the OK and
// "Anuluj" buttons. Clicking an entry puts it into the edit line.

#include "Kestrel/KestrelSqlGui/ASAlignedChildren.h"
#include "platform/wx/dialog_base.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace tavelon::kestrel {

class TSelectItemForm : public platform::DialogBase {
public:
    explicit TSelectItemForm(wxWindow* parent);

    wxListView* List;
    wxPanel* EditPanel;
    // What the edit line takes ("Nazwa:" unless the caller says otherwise), to its left.
    wxStaticText* EditLabel;
    wxTextCtrl* Edit;
    wxPanel* Panel1;
    wxButton* OKButton;
    wxButton* CancelButton;

    // When an entry is selected it becomes the edit line's text, and a visible edit line takes
    // the focus.
    void ListClick();

    // The most characters the user can type into the edit line; 0: no limit.
    void setMaxLength(int length);
    // Puts a text into the edit line whole, whatever the limit for typing.
    void setEditText(const wxString& text);

    void setPrompt(const wxString& prompt);

    bool Layout() override;

private:
    void fitLimit();
    void placeEditLine();

    TAlignedChildren aligned_;
    int maxLength_ = 0;
};

} // namespace tavelon::kestrel
