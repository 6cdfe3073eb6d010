#pragma once

// Enter on a list's item pressing its dialog's OK button; Escape is the dialog base's
// (dialog_base).

class wxDialog;
class wxListCtrl;
class wxWindow;

namespace tavelon::platform {

// Enter on an item of the list (or a double click) presses the dialog's OK button, when that
// is enabled: a list keeps Enter for its items, and a picker's item is what OK takes.
void itemPressesOk(wxDialog& dialog, wxListCtrl& list);

// Escape while a drop-down of the window is open (a date's calendar): the drop-down is closed
// and true answered, so that the key closes nothing more. False when none is open.
bool closeOpenDropDown(wxWindow& window);

} // namespace tavelon::platform
