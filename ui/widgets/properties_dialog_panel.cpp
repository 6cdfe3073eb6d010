/*
 * Builds form rows from a label, an input control and optional buttons, and carries values between
 * the control and the form. The base constructor lays out the label and the value area; a subclass
 * then makes its control, hands it to placeControl and binds its events. The user's changes end in
 * reportUserChange, which colours the row and tells the unit, while setValue puts a text in
 * without that report. Where a null value could mean either no input or unreadable input, readable
 * tells the two apart, and refusal may add the reason. A row keeps a reference to its unit, which
 * must outlive it.
 */
#include "ui/widgets/properties_dialog_panel.h"

#include "platform/control_characters.h"
#include "platform/polish_date.h"
#include "platform/wx/date_picker.h"
#include "platform/wx/date_picker_text.h"
#include "platform/wx/picture_key.h"
#include "ui/core/wx_utf8.h"
#include "ui/text/date_text.h"
#include "ui/text/time_text.h"
#include "ui/widgets/bold_static_text.h"
#include "ui/widgets/button.h"
#include "ui/widgets/number_check.h"
#include "ui/widgets/number_validator.h"
#include "ui/widgets/properties_colours.h"
#include "ui/widgets/properties_dialog_rules.h"
#include "ui/widgets/restricted_text_ctrl.h"
#include "ui/widgets/time_picker.h"
#include "ui/windows/picture_file.h"

#include <wx/button.h>
#include <wx/clntdata.h>
#include <wx/combobox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/filedlg.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

#include <chrono>

namespace tavelon::ui {

namespace {

// The second argument is the variant's name, left empty. An empty text still gives a string
// variant, not a null one, so rows built on this have no null value.
wxVariant textVariant(const wxString& text) {
    return wxVariant(text, wxString());
}

// The list row's clock when the caller gives none. A steady clock does not jump when the system
// time is set, so the pause measured between two typed characters stays true.
long long steadyMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void colourWindow(wxWindow* window, const wxColour& colour) {
    window->SetBackgroundColour(colour);
    window->Refresh();
}

} // namespace

// ---------------------------------------------------------------------------------------------

PropertiesDialogPanel::PropertiesDialogPanel(wxWindow* parent, PropertiesDialogUnit& unit)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, wxPanelNameStr)
    , label_(nullptr)
    , unit_(unit) {
    SetWindowStyle(wxRAISED_BORDER);
    Show();
    label_ = new BoldStaticText(this, translatedLabel(unit.displayName()));
    mainSizer_ = new wxBoxSizer(wxHORIZONTAL);
    valueArea_ = new wxBoxSizer(wxHORIZONTAL);
    mainSizer_->Add(label_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 3);
    // The spacer takes the spare width, as the label and the value area have proportion 0; this
    // pushes the value area to the right edge.
    mainSizer_->AddStretchSpacer(1);
    // Only a caller that offers a choice of its own gets the button; one connected later
    // adds none.
    if (!unit.chooseClicked.empty()) {
        chooseButton_ = new wxButton(this, wxID_ANY, "...");
        chooseButton_->SetSize(20, 20);
        chooseButton_->SetMinSize(wxSize(20, 20));
        chooseButton_->Show();
        valueArea_->Add(chooseButton_, 0, wxFIXED_MINSIZE);
        chooseButton_->Bind(wxEVT_BUTTON, &PropertiesDialogPanel::onChoose, this);
    }
    mainSizer_->Add(valueArea_, 0, wxTOP | wxBOTTOM, 1);
    SetSizer(mainSizer_);
}

// Position 0 matters: the base constructor has already put the "..." button into the area, and the
// control must stand before it. The control does not exist yet at that time, so the subclass
// constructor makes this call.
void PropertiesDialogPanel::placeControl(wxWindow* control) {
    valueArea_->Insert(0, control, 1, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, 3);
}

// modified() is asked before reportChange, while it still answers for the time before this change;
// asked afterwards, the first change could no longer be told from later ones. setColour is
// virtual, so this belongs in event handlers, not in the base constructor.
void PropertiesDialogPanel::reportUserChange() {
    if (!unit_.modified())
        setColour(colourOf(RowColour::Changed));
    unit_.reportChange();
}

void PropertiesDialogPanel::onChoose(wxCommandEvent&) {
    // The handler gets the unit's own name, not the translated one shown in the label.
    unit_.chooseClicked.emit(unit_.displayName());
}

// ---------------------------------------------------------------------------------------------

PropertiesDialogStringPanel::PropertiesDialogStringPanel(wxWindow* parent,
                                                         PropertiesDialogUnit& unit)
    : PropertiesDialogPanel(parent, unit)
    , text_(new RestrictedTextCtrl(this, wxID_ANY)) {
    placeControl(text_);
    text_->Bind(wxEVT_TEXT, &PropertiesDialogStringPanel::onText, this);
}

wxString PropertiesDialogStringPanel::valueAsString() const {
    return text_->GetValue();
}
void PropertiesDialogStringPanel::setValue(const wxString& text) {
    // ChangeValue sends no wxEVT_TEXT, unlike SetValue, so onText does not run and a text put in
    // by code does not count as the user's change.
    text_->ChangeValue(text);
}
wxWindow* PropertiesDialogStringPanel::control() const {
    return text_;
}
void PropertiesDialogStringPanel::setColour(const wxColour& colour) {
    colourWindow(text_, colour);
}
bool PropertiesDialogStringPanel::isEmpty() const {
    return text_->GetValue().empty();
}
// Goes through UTF-8 because singleLine works on such strings. valueAsString gives the entry's
// text untouched, so the two can differ when line breaks got in.
wxVariant PropertiesDialogStringPanel::value() const {
    // The entry makes a paste one line; whatever came past it is made one here.
    return textVariant(
        wxString::FromUTF8(platform::singleLine(platform::toUtf8(text_->GetValue()))));
}
RestrictedTextCtrl* PropertiesDialogStringPanel::typedControl() const {
    return text_;
}
void PropertiesDialogStringPanel::onText(wxCommandEvent&) {
    reportUserChange();
}

// ---------------------------------------------------------------------------------------------

wxVariant PropertiesDialogNumberPanel::value() const {
    // "12,5" and "12.5" both give 12.5. Empty and unreadable texts both end as null here;
    // readable() keeps them apart.
    const NumberReading reading = readNumberText(valueAsString());
    if (reading.kind != NumberReading::Number)
        return wxVariant();
    return wxVariant(reading.value, wxString());
}
// The empty text counts as readable: a missing value is the concern of isEmpty, not of this check.
bool PropertiesDialogNumberPanel::readable() const {
    return readNumberText(valueAsString()).kind != NumberReading::Unreadable;
}
wxString PropertiesDialogNumberPanel::refusal() const {
    // The limits live in the validator attached to the control. With none, or one of another type,
    // the cast gives null and the reason stays empty, which means the generic message.
    const auto* validator = dynamic_cast<const NumberValidator*>(typedControl()->GetValidator());
    const wxString reason = validator ? validator->refusal() : wxString();
    if (reason.empty())
        return {};
    // The reason completes the sentence: label "Width" and reason "cannot be negative" give "The
    // value in the field Width cannot be negative."
    return wxString::Format(wxGetTranslation("The value in the field %s %s."),
                            translatedLabel(unit().displayName()), reason);
}

// ---------------------------------------------------------------------------------------------

PropertiesDialogDatePanel::PropertiesDialogDatePanel(wxWindow* parent, PropertiesDialogUnit& unit)
    : PropertiesDialogPanel(parent, unit)
    // Without wxDP_ALLOWNONE the picker would show, and give, today for a field left empty.
    , picker_(new platform::DatePicker(
          this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
          wxDP_DROPDOWN | wxDP_SHOWCENTURY | wxDP_ALLOWNONE, wxDefaultValidator, "datectrl")) {
    // An invalid date given to a wx date picker's constructor stands for today, so the row is
    // emptied in a second step, before any handler is bound.
    picker_->SetValue(wxDefaultDateTime);
    placeControl(picker_);
    picker_->Bind(wxEVT_DATE_CHANGED, &PropertiesDialogDatePanel::onDateChanged, this);
    // Without a text part typed_ stays empty, and the row relies on the calendar's date alone.
    if (wxTextCtrl* text = textPart()) {
        text->Bind(wxEVT_TEXT, [this, text](wxCommandEvent& event) {
            event.Skip();
            // The calendar showing its own date (put by code, or chosen) is no typing.
            wxString format = wxLocale::GetInfo(wxLOCALE_SHORT_DATE_FMT);
            // The picker shows the century, so the comparison needs a four-digit year: "%d.%m.%y"
            // becomes "%d.%m.%Y", and 5 March 2026 is compared as "05.03.2026", not "05.03.26".
            format.Replace("%y", "%Y");
            const wxDateTime shown = picker_->GetValue();
            typed_ = shown.IsValid() && shown.Format(format) == text->GetValue() ? wxString()
                                                                                 : text->GetValue();
        });
        text->Bind(wxEVT_KILL_FOCUS, [this, text](wxFocusEvent& event) {
            event.Skip();
            // The calendar empties a text that names no date when it is left, and its emptying
            // reaches the text handler as typing: what the user typed is taken here, before the
            // calendar's turn, and comes back after it, for OK to refuse with the reason.
            const wxString bad = badDate();
            if (bad.empty())
                return;
            // bad is captured by value because typed_ is overwritten when the calendar empties the
            // text. Leaving "31.02.2026" thus runs: copy taken, text emptied, typed_ emptied, then
            // both restored here. ChangeValue sends no text event, so typed_ must be set by hand.
            CallAfter([this, text, bad] {
                if (text->GetValue() != bad)
                    text->ChangeValue(bad);
                typed_ = bad;
            });
        });
    }
}

wxTextCtrl* PropertiesDialogDatePanel::textPart() const {
    return platform::datePickerText(*picker_);
}

// The one test behind readable, refusal, isEmpty and the focus handler, so they agree on what a
// bad date is. Nothing typed, or "05.03.2026", gives ""; "31.02.2026" comes back as typed.
wxString PropertiesDialogDatePanel::badDate() const {
    if (typed_.empty() || platform::polishDateRefusal(toUtf8(typed_)).empty())
        return {};
    return typed_;
}

bool PropertiesDialogDatePanel::readable() const {
    return badDate().empty();
}

wxString PropertiesDialogDatePanel::refusal() const {
    const wxString bad = badDate();
    if (bad.empty())
        return {};
    // The order is text, field, reason. The reason is asked for again because badDate returns just
    // the text.
    return wxString::Format(wxGetTranslation("The date %s in the field %s %s."), bad,
                            translatedLabel(unit().displayName()),
                            wxString::FromUTF8(platform::polishDateRefusal(toUtf8(bad))));
}

// Typing alone reports no change in this row; that waits for the calendar's event. The typed text
// therefore comes first here, so that even a text naming no date is seen to differ from what the
// row showed before.
wxString PropertiesDialogDatePanel::shownText() const {
    return typed_.empty() ? valueAsString() : typed_;
}

// wxDateTime counts months from 0, hence the month minus one: a typed "05.03.2026" has month 3 and
// becomes wxDateTime::Mar, which is 2.
wxDateTime PropertiesDialogDatePanel::date() const {
    // A date typed and not taken by the calendar (OK pressed without leaving the row, or a
    // calendar reading another form of dates) is the row's date all the same.
    if (const auto typed = platform::readPolishDate(toUtf8(typed_)))
        return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(typed->day),
                          static_cast<wxDateTime::Month>(typed->month - 1), typed->year);
    return picker_->GetValue();
}

wxString PropertiesDialogDatePanel::valueAsString() const {
    return dateText(date());
}

void PropertiesDialogDatePanel::setValue(const wxString& text) {
    // Put in by code (the picker reports its new text): nothing typed is pending any more.
    if (text.empty()) {
        picker_->SetValue(wxDefaultDateTime);
        typed_.clear();
        return;
    }
    const wxDateTime date = parseDateText(text);
    // A text that is no date leaves typed_ alone too, so what the user was typing stays pending.
    if (!date.IsValid()) {
        wxLogDebug("date row %s: \"%s\" is no date, the row keeps its date", unit().displayName(),
                   text);
        return;
    }
    picker_->SetValue(date);
    // Cleared after SetValue, not before: the text handler may run during that call and store the
    // new text as typed.
    typed_.clear();
}

wxWindow* PropertiesDialogDatePanel::control() const {
    return picker_;
}

// The generic picker of GTK paints its own parts: their background colour is what shows.
void PropertiesDialogDatePanel::setColour(const wxColour& colour) {
    // Kept apart from the window's own colour, so that background() answers with the colour given.
    background_ = colour;
    colourWindow(picker_, colour);
}

// A bad date is not emptiness: with "31.02.2026" typed, a required field is to be refused for its
// date, not reported as missing.
bool PropertiesDialogDatePanel::isEmpty() const {
    return !date().IsValid() && badDate().empty();
}

wxVariant PropertiesDialogDatePanel::value() const {
    const wxDateTime shown = date();
    if (!shown.IsValid())
        return wxVariant();
    // The time of day is dropped, so that equal days compare as equal values.
    return wxVariant(shown.GetDateOnly(), wxString());
}

wxDatePickerCtrl* PropertiesDialogDatePanel::typedControl() const {
    return picker_;
}

// With "31.02.2026" typed and 10 March then picked, the text no longer equals typed_, which is
// cleared so that date() follows the calendar. Without a text part there is nothing to compare,
// and typed_ is cleared as well. This comes before the report, so a listener reading the row gets
// the new date.
void PropertiesDialogDatePanel::onDateChanged(wxDateEvent&) {
    // A date chosen in the calendar replaces the text typed. One the calendar read from the
    // text itself does not: it reads 31.02 as 3 March.
    if (const wxTextCtrl* text = textPart(); !text || text->GetValue() != typed_)
        typed_.clear();
    reportUserChange();
}

// ---------------------------------------------------------------------------------------------

PropertiesDialogTimePanel::PropertiesDialogTimePanel(wxWindow* parent, PropertiesDialogUnit& unit)
    : PropertiesDialogPanel(parent, unit)
    , time_(new TimePicker(this, wxID_ANY)) {
    // The entry shows the time of its making; a field without a value must not get it.
    time_->ChangeValue(wxString());
    placeControl(time_);
    time_->Bind(wxEVT_TEXT, &PropertiesDialogTimePanel::onText, this);
}

wxString PropertiesDialogTimePanel::valueAsString() const {
    return time_->GetValue();
}

void PropertiesDialogTimePanel::setValue(const wxString& text) {
    if (text.empty()) {
        // Emptied without a text event, so clearing the row by code does not turn it green.
        time_->ChangeValue(wxString());
        return;
    }
    const wxDateTime time = parseTimeText(text);
    if (!time.IsValid()) {
        wxLogDebug("time row %s: \"%s\" is no time, the row keeps its time", unit().displayName(),
                   text);
        return;
    }
    time_->setValue(time);
}

wxWindow* PropertiesDialogTimePanel::control() const {
    return time_;
}
void PropertiesDialogTimePanel::setColour(const wxColour& colour) {
    colourWindow(time_, colour);
}
bool PropertiesDialogTimePanel::isEmpty() const {
    return time_->GetValue().empty();
}

// Null stands both for an empty entry and for a text that is no time; readable() tells which.
wxVariant PropertiesDialogTimePanel::value() const {
    const wxDateTime time = time_->value();
    if (!time.IsValid())
        return wxVariant();
    return wxVariant(time, wxString());
}

// The empty test comes first because an empty entry has no valid time either, yet is no mistake by
// the user.
bool PropertiesDialogTimePanel::readable() const {
    return isEmpty() || time_->value().IsValid();
}

TimePicker* PropertiesDialogTimePanel::typedControl() const {
    return time_;
}

void PropertiesDialogTimePanel::onText(wxCommandEvent&) {
    reportUserChange();
}

// ---------------------------------------------------------------------------------------------

PropertiesDialogListPanel::PropertiesDialogListPanel(wxWindow* parent, PropertiesDialogUnit& unit,
                                                     TypeAhead::Clock clock)
    : PropertiesDialogPanel(parent, unit)
    , combo_(new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0,
                            nullptr, wxCB_READONLY | wxCB_DROPDOWN, wxDefaultValidator,
                            wxComboBoxNameStr))
    , typeAhead_(clock ? std::move(clock) : TypeAhead::Clock(steadyMilliseconds)) {
    placeControl(combo_);
    combo_->Bind(wxEVT_COMBOBOX, &PropertiesDialogListPanel::onSelected, this);
    combo_->Bind(wxEVT_CHAR, &PropertiesDialogListPanel::onChar, this);
}

wxString PropertiesDialogListPanel::valueAsString() const {
    const int selected = combo_->GetSelection();
    if (selected == wxNOT_FOUND)
        return {};
    // The value travels with the entry as client data, since the combo box itself shows only the
    // label, which may be translated.
    auto* carried = dynamic_cast<wxStringClientData*>(
        combo_->GetClientObject(static_cast<unsigned int>(selected)));
    return carried ? carried->GetData() : wxString();
}

// A list may hold the empty text as a value of its own; then the entry for it is selected instead
// of clearing the choice. SetSelection sends no wxEVT_COMBOBOX, so nothing is reported.
void PropertiesDialogListPanel::setValue(const wxString& text) {
    // Emptying a row (a field that a rule disables) must not leave the old choice standing.
    if (text.empty() && !choice_.knows(text)) {
        combo_->SetSelection(wxNOT_FOUND);
        return;
    }
    const int entry = choice_.entryFor(text);
    if (entry != wxNOT_FOUND)
        combo_->SetSelection(entry);
}

wxWindow* PropertiesDialogListPanel::control() const {
    return combo_;
}
void PropertiesDialogListPanel::setColour(const wxColour& colour) {
    colourWindow(combo_, colour);
}
// This goes by the selection, not the value: a chosen entry whose value is "" counts as filled in.
bool PropertiesDialogListPanel::isEmpty() const {
    return combo_->GetSelection() == wxNOT_FOUND;
}
wxVariant PropertiesDialogListPanel::value() const {
    return textVariant(valueAsString());
}

void PropertiesDialogListPanel::setChoices(const wxArrayString& values,
                                           const wxArrayString& labels) {
    // Left empty when labels are not to be translated; fill gets it either way.
    ListChoice::Translate translate;
    if (translateLabels_)
        translate = translatedLabel;
    choice_.fill(values, labels, translate);
    // The combo box is filled in the order of choice_.entries(), and both must stay in step:
    // entryFor and the type-ahead give positions that are used directly as combo box selections.
    // The combo box owns the client data and deletes it on Clear.
    combo_->Clear();
    for (const ListChoice::Entry& entry : choice_.entries())
        combo_->Append(entry.label, new wxStringClientData(entry.value));
    combo_->SetSelection(wxNOT_FOUND);
}

void PropertiesDialogListPanel::onSelected(wxCommandEvent&) {
    reportUserChange();
}

// The search runs over the labels, the texts the user sees, not over the values.
void PropertiesDialogListPanel::onChar(wxKeyEvent& event) {
    const TypeAhead::Outcome outcome =
        typeAhead_.key(static_cast<int>(event.GetUnicodeKey()), choice_.labels());
    // A key the type-ahead does not take goes on to the combo box. One it takes stops here even if
    // no entry matches, and the selection then stays.
    if (!outcome.consumed) {
        event.Skip();
        return;
    }
    // A choice made by typing is the user's as much as one made with the mouse: the updater
    // writes only fields marked as changed.
    if (outcome.selection != wxNOT_FOUND && outcome.selection != combo_->GetSelection()) {
        // Selected before the report, so a listener that reads the row finds the new value. Typing
        // that lands on the entry already selected reports nothing.
        combo_->SetSelection(outcome.selection);
        reportUserChange();
    }
}

// ---------------------------------------------------------------------------------------------

PropertiesDialogFileNamePanel::PropertiesDialogFileNamePanel(wxWindow* parent,
                                                             PropertiesDialogUnit& unit)
    : PropertiesDialogPanel(parent, unit)
    , text_(new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                           wxTE_READONLY, wxDefaultValidator, wxTextCtrlNameStr))
    , browse_(new Button(this, wxID_ANY, wxString(), loadPicture("import_16.png"),
                         Button::Alignment::PictureLeft, wxDefaultPosition, wxDefaultSize,
                         wxBORDER_NONE))
    , selector_([](wxWindow* owner) {
        return wxFileSelector(wxFileSelectorPromptStr, wxString(), wxString(), wxString(),
                              wxFileSelectorDefaultWildcardStr, wxFD_OPEN, owner);
    }) {
    placeControl(text_);
    // Added at the end, so the row reads path, "..." if there is one, then the browse button.
    valueArea()->Add(browse_, 0, wxFIXED_MINSIZE);
    browse_->Bind(wxEVT_BUTTON, &PropertiesDialogFileNamePanel::onBrowse, this);
    // Pressed by its key from its own field.
    platform::givePictureKey(*browse_, _("Choose the file"), {'O', wxMOD_CONTROL}, this);
}

wxString PropertiesDialogFileNamePanel::valueAsString() const {
    return text_->GetValue();
}
void PropertiesDialogFileNamePanel::setValue(const wxString& text) {
    text_->ChangeValue(text);
}
wxWindow* PropertiesDialogFileNamePanel::control() const {
    return text_;
}
void PropertiesDialogFileNamePanel::setColour(const wxColour& colour) {
    colourWindow(text_, colour);
}
bool PropertiesDialogFileNamePanel::isEmpty() const {
    return text_->GetValue().empty();
}
// The path goes out as it stands, without the single-line step of the string row.
wxVariant PropertiesDialogFileNamePanel::value() const {
    return textVariant(text_->GetValue());
}

void PropertiesDialogFileNamePanel::onBrowse(wxCommandEvent&) {
    // An empty selector counts as a cancelled choice: the old path stays and nothing is reported.
    const wxString path = selector_ ? selector_(this) : wxString();
    if (path.empty())
        return;
    // No handler listens to this text, so the change is reported by hand. There is no comparison
    // with the old path: choosing the same file again counts as a change too.
    text_->ChangeValue(path);
    reportUserChange();
}

} // namespace tavelon::ui
