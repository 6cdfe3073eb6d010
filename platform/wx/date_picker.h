#pragma once

// The date entry of both editions: it shows and reads dd.mm.yyyy whatever locales the C library
// has. The toolkit's picker takes its form from the machine's locale (12/18/2026 where there is
// no Polish one) and puts its last date back, without a word, into a text it cannot read; this
// one keeps such a text for its form to refuse with the reason.

// Before the picker's header: the calendar it hands out is the native one under its own name.
#include <wx/calctrl.h>
#include <wx/datectrl.h>

#include <string>

class wxTextCtrl;

namespace tavelon::platform {

class DatePicker : public wxDatePickerCtrl {
public:
    DatePicker(wxWindow* parent, wxWindowID id, const wxDateTime& date = wxDefaultDateTime,
               const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
               long style = wxDP_DEFAULT | wxDP_SHOWCENTURY,
               const wxValidator& validator = wxDefaultValidator,
               const wxString& name = wxDatePickerCtrlNameStr);

    void SetValue(const wxDateTime& date) override;

    // Why the text in the entry names no date, to follow "Data „…” ": "" when it names one, or
    // is empty in an entry that may be.
    std::string refusal() const;

    // The text in the entry as the user left it.
    wxString text() const;

private:
    void show();
    void takeDate(const wxDateTime& date);
    void onText(wxCommandEvent& event);
    void onPickerText(wxCommandEvent& event);
    void onLeave(wxFocusEvent& event);

    wxTextCtrl* text_ = nullptr;
};

// The refusal of a picker's text, "" for a picker of another kind.
std::string datePickerRefusal(const wxWindow& picker);

} // namespace tavelon::platform
