#pragma once

// The row scheme the user and group dialogs share: a bold label at the left, the control at
// the right taking the rest of the width.

#include <wx/sizer.h>
#include <wx/string.h>

class wxTextCtrl;
class wxWindow;

namespace tavelon::ui {

// A row of the dialog's vertical sizer with the label and the control.
void addDialogRow(wxWindow* dialog, wxBoxSizer* column, const wxString& label, wxWindow* control,
                  int proportion, bool borderOnTop);
// Every row's label column as wide as the widest label (at least 100), once all rows are in:
// the controls then start in one line, however long a translated label is.
void lineUpDialogLabels(wxBoxSizer* column);
// The OK and Cancel buttons, centred; OK, the default, starts disabled.
void addDialogButtons(wxWindow* dialog, wxBoxSizer* column);
// A maximum the store reports; 0 and -1 set none.
void limitLength(wxTextCtrl* field, int maximum);

} // namespace tavelon::ui
