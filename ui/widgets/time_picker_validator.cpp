#include "ui/widgets/time_picker_validator.h"

#include <wx/textentry.h>

namespace tavelon::ui {

TimePickerValidator::TimePickerValidator()
    : wxTextValidator(wxFILTER_INCLUDE_CHAR_LIST) {
    SetCharIncludes("0123456789:");
}

bool TimePickerValidator::Validate(wxWindow*) {
    wxTextEntry* entry = GetTextEntry();
    if (!entry)
        return false;
    for (wxUniChar c : entry->GetValue())
        if (!IsCharIncluded(c))
            return false;
    return true;
}

wxObject* TimePickerValidator::Clone() const {
    return new TimePickerValidator(*this);
}

} // namespace tavelon::ui
