#pragma once

// A static text in the bold variant of its font, for headings.

#include <wx/stattext.h>

namespace tavelon::ui {

class BoldStaticText : public wxStaticText {
public:
    BoldStaticText(wxWindow* parent, const wxString& label);

protected:
    // At least the bold text's own extent: until the text is on screen the toolkit still gives
    // the plain font's measure.
    wxSize DoGetBestSize() const override;
};

} // namespace tavelon::ui
