#pragma once

// A static text in the bold variant of its font, for headings.

#include <wx/stattext.h>

namespace tavelon::ui {

class BoldStaticText : public wxStaticText {
public:
    BoldStaticText(wxWindow* parent, const wxString& label);
};

} // namespace tavelon::ui
