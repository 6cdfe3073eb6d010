#include "platform/wx/date_picker.h"

#include "platform/polish_date.h"

#include <wx/calctrl.h>
#include <wx/combo.h>
#include <wx/dateevt.h>
#include <wx/textctrl.h>

namespace tavelon::platform {

namespace {

std::optional<CalendarDate> calendarDate(const wxDateTime& date) {
    if (!date.IsValid())
        return std::nullopt;
    return CalendarDate{date.GetYear(), static_cast<int>(date.GetMonth()) + 1, date.GetDay()};
}

wxDateTime wxDateOf(const CalendarDate& date) {
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(date.day),
                      static_cast<wxDateTime::Month>(date.month - 1), date.year);
}

wxString shownText(const wxDateTime& date) {
    const std::optional<CalendarDate> parts = calendarDate(date);
    return parts ? wxString::FromUTF8(polishDateText(*parts)) : wxString();
}

} // namespace

DatePicker::DatePicker(wxWindow* parent, wxWindowID id, const wxDateTime& date, const wxPoint& pos,
                       const wxSize& size, long style, const wxValidator& validator,
                       const wxString& name)
    : wxDatePickerCtrl(parent, id, date, pos, size, style, validator, name) {
    for (wxWindow* child : GetChildren())
        if (auto* combo = dynamic_cast<wxComboCtrl*>(child)) {
            // The toolkit's check of the text is in the locale's form, with a box of its own.
            combo->SetValidator(wxDefaultValidator);
            text_ = combo->GetTextCtrl();
        }
    if (text_ == nullptr)
        return;
    // Bound after the calendar's own handlers, so these come first.
    text_->Bind(wxEVT_TEXT, &DatePicker::onText, this);
    text_->Bind(wxEVT_KILL_FOCUS, &DatePicker::onLeave, this);
    Bind(wxEVT_TEXT, &DatePicker::onPickerText, this);
    show();
    InvalidateBestSize();
    SetInitialSize(size);
}

void DatePicker::SetValue(const wxDateTime& date) {
    wxDatePickerCtrl::SetValue(date);
    show();
}

wxString DatePicker::text() const {
    return text_ ? text_->GetValue() : shownText(GetValue());
}

std::string DatePicker::refusal() const {
    const std::string typed = text().utf8_string();
    if (typed.find_first_not_of(" \t") == std::string::npos && HasFlag(wxDP_ALLOWNONE))
        return {};
    return polishDateRefusal(typed);
}

void DatePicker::show() {
    if (text_ == nullptr)
        return;
    const wxDateTime date = GetValue();
    if (date.IsValid() && text_->GetValue() != shownText(date))
        text_->ChangeValue(shownText(date));
}

void DatePicker::takeDate(const wxDateTime& date) {
    const wxDateTime before = GetValue();
    if (before.IsValid() && before.IsSameDate(date))
        return;
    // The calendar's own date, without touching the text the user is typing.
    GetCalendar()->SetDate(date);
    wxCalendarEvent chosen(this, date, wxEVT_CALENDAR_SEL_CHANGED);
    GetEventHandler()->ProcessEvent(chosen);
    wxDateEvent changed(this, date, wxEVT_DATE_CHANGED);
    GetEventHandler()->ProcessEvent(changed);
}

void DatePicker::onText(wxCommandEvent& event) {
    event.Skip();
    // The calendar writes its date in the locale's form when one is chosen in it: shown again in
    // the program's, before anyone hears of the new date.
    auto* combo = dynamic_cast<wxComboCtrl*>(text_->GetParent());
    wxComboPopup* popup = combo ? combo->GetPopupControl() : nullptr;
    if (popup != nullptr && !text_->GetValue().empty() &&
        text_->GetValue() == popup->GetStringValue())
        show();
}

void DatePicker::onPickerText(wxCommandEvent& event) {
    // In place of the toolkit's handler, which reads the text in the locale's form ("31.03.202"
    // as a date of the year 202 under some): a whole date is taken as it is typed.
    event.SetEventObject(this);
    event.SetId(GetId());
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->ProcessEvent(event);
    if (const auto typed = readPolishDate(text().utf8_string()))
        takeDate(wxDateOf(*typed));
}

void DatePicker::onLeave(wxFocusEvent& event) {
    // Not skipped: the toolkit's handler would put the last date back into a text it cannot
    // read. A text naming no date stays as typed, for the form to refuse.
    (void)event;
    if (const auto typed = readPolishDate(text().utf8_string())) {
        takeDate(wxDateOf(*typed));
        show();
    }
}

std::string datePickerRefusal(const wxWindow& picker) {
    const auto* ours = dynamic_cast<const DatePicker*>(&picker);
    return ours ? ours->refusal() : std::string();
}

} // namespace tavelon::platform
