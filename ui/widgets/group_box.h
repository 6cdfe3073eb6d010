#pragma once

// Titled group boxes of the library's dialogs and the choices they hold.

#include <wx/string.h>

class wxRadioButton;
class wxStaticBoxSizer;
class wxWindow;

namespace tavelon::ui {

// A group box at least as wide as its title, which the toolkit would cut otherwise.
wxStaticBoxSizer* groupBox(wxWindow* parent, int orientation, const wxString& title);

// A bold radio button with its note in plain text below it, added to the box.
wxRadioButton* addChoice(wxStaticBoxSizer* box, const wxString& label, const wxString& note,
                         long style);

} // namespace tavelon::ui
