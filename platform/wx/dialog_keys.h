#pragma once

// Enter on a list's item pressing its dialog's OK button; Escape is the dialog base's
// (dialog_base).

class wxDialog;
class wxListCtrl;

namespace tavelon::platform {

// Enter on an item of the list (or a double click) presses the dialog's OK button, when that
// is enabled: a list keeps Enter for its items, and a picker's item is what OK takes.
void itemPressesOk(wxDialog& dialog, wxListCtrl& list);

} // namespace tavelon::platform
