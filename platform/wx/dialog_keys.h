#pragma once

// Escape and Enter in windows that have no Cancel or OK button for the toolkit to press.

class wxDialog;
class wxListCtrl;

namespace tavelon::platform {

// Escape closes the dialog while it runs modal, as its close box does; shown without a loop
// (a main window), it stays.
void closeOnEscapeWhileModal(wxDialog& dialog);

// Enter on an item of the list (or a double click) presses the dialog's OK button, when that
// is enabled: a list keeps Enter for its items, and a picker's item is what OK takes.
void itemPressesOk(wxDialog& dialog, wxListCtrl& list);

} // namespace tavelon::platform
