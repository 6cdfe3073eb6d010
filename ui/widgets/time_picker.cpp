#include "ui/widgets/time_picker.h"

#include "ui/widgets/time_text.h"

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

TimePicker::TimePicker(wxWindow* parent, wxWindowID id)
    : wxTextCtrl(parent, id, wxEmptyString, wxDefaultPosition, wxDefaultSize, 0,
                 TimePickerValidator()) {
    setValue(wxDateTime::Now());
}

void TimePicker::setValue(const wxDateTime& time) {
    ChangeValue(timeText(time));
}

wxDateTime TimePicker::value() const {
    return parseTimeText(GetValue());
}

} // namespace tavelon::ui
