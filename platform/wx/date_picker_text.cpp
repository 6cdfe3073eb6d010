/*
 * Finds a picker's text field through its combo child and tests whether the text reads as a whole
 * date.
 */
#include "platform/wx/date_picker_text.h"

#include "platform/polish_date.h"

#include <wx/combo.h>
#include <wx/textctrl.h>

namespace tavelon::platform {

wxTextCtrl* datePickerText(const wxWindow& picker) {
    // Only direct children are searched, and the first combo decides.
    for (wxWindow* child : picker.GetChildren())
        if (auto* combo = dynamic_cast<wxComboCtrl*>(child))
            return combo->GetTextCtrl();
    return nullptr;
}

bool datePickerTextWhole(const wxWindow& picker) {
    const wxTextCtrl* text = datePickerText(picker);
    return text == nullptr || readPolishDate(text->GetValue().utf8_string()).has_value();
}

} // namespace tavelon::platform
