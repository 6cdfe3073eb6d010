#include "ui/widgets/time_picker.h"

#include "ui/text/time_text.h"

namespace tavelon::ui {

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
