/*
 * Builds the rows of a property form and runs the modal window around them. createPropertiesPanel
 * picks a panel class by the unit's kind; each constructor makes its value control, calls
 * placeControl and then loads the unit's value, in that order, because the base class reaches the
 * control only through the virtual control(). Once the rows exist, fitPanels measures them, gives
 * them one common size and column, and widens the form where needed. Closing by a bar button, the
 * keyboard or the title bar goes through the accept or discard check, with checking_ keeping a
 * second check from starting inside the first.
 */
#include "PropertiesDialogFormUnit.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/iimagesWx.h"
#include "Kestrel/KestrelBase/tsysutils.h"
#include "Kestrel/KestrelSqlGui/ASNumberEdit.h"
#include "Kestrel/KestrelSqlGui/ASRestrictedStringEdit.h"
#include "Kestrel/KestrelSqlGui/ASToolbar.h"
#include "Kestrel/KestrelSqlGui/RestrictedComboBox.h"
#include "Kestrel/KestrelSqlGui/igridaligner.h"
#include "Kestrel/KestrelSqlGui/restrictedinput.h"
#include "platform/polish_date.h"
#include "platform/window_size.h"
#include "platform/wx/date_picker.h"
#include "platform/wx/date_picker_text.h"
#include "platform/wx/window_fit.h"

#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/timectrl.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace tavelon::kestrel {

namespace {

wxRect formRect(const TLayoutRect& rect) {
    return wxRect(rect.left, rect.top, rect.width, rect.height);
}

// The value control's width before the panel places it.
constexpr int kControlWidth = 150;

} // namespace

// Window breaks out of the switch to the system's own colour and so follows the theme; the other
// two are fixed whatever the theme.
wxColour propertyColour(TPropertyColour colour) {
    switch (colour) {
    case TPropertyColour::Required:
        return wxColour(0, 255, 255);
    case TPropertyColour::Disabled:
        return wxColour(192, 192, 192);
    case TPropertyColour::Window:
        break;
    }
    return wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
}

// --- panels ---

namespace {

// The width a value control asks for. A picker made of a text and buttons side by side may ask
// for less than its parts together need, with the toolkit's small gap between them; then that.
int controlWidth(const wxWindow& control) {
    constexpr int kGapBetweenParts = 2;
    int parts = 0;
    // The gap is added only after a part that already gave some width: parts of 90 and 24 make 90
    // + 2 + 24 = 116. A control without children sums to 0 and keeps its own best width.
    for (const wxWindow* part : control.GetChildren())
        parts += part->GetBestSize().x + (parts > 0 ? kGapBetweenParts : 0);
    return std::max(control.GetBestSize().x, parts);
}

} // namespace

// The unit is held by reference and must outlive the panel. No value control is placed here:
// control() is pure virtual until the subclass is under construction, so each subclass calls
// placeControl itself.
IPropertiesDialogPanel::IPropertiesDialogPanel(wxWindow* parent, IPropertiesDialogUnit& unit)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(kPropertyPanelWidth, kPropertyRowHeight),
              wxBORDER_NONE | wxTAB_TRAVERSAL)
    , unit_(unit) {
    label_ = new wxStaticText(this, wxID_ANY, wxString::FromUTF8(unit.DisplayName()));
    label_->SetFont(label_->GetFont().Bold());
    // A best size measured with the normal font would be too narrow for the bold caption.
    label_->InvalidateBestSize();
    if (unit.chooseClicked.size() > 0) {
        chooseButton_ = new wxButton(this, wxID_ANY, "..", wxDefaultPosition,
                                     wxSize(kChooseButtonSize, kChooseButtonSize), wxBU_EXACTFIT);
        chooseButton_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            emitSignal(__FILE__, __LINE__, this, "Unit->chooseClicked", unit_.chooseClicked,
                       unit_.DisplayName());
        });
    }
    // Each resize places the parts anew; Skip leaves the event to the toolkit's own handling as
    // well.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        relayout();
        event.Skip();
    });
}

std::string IPropertiesDialogPanel::caption() const {
    return label_->GetLabel().utf8_string();
}

// relayout takes the control's height from its current size, so the best height must be set first;
// the width is only provisional. Unlike relayout, this does not test for null: call it once
// control() returns the new window.
void IPropertiesDialogPanel::placeControl() {
    control()->SetSize(kControlWidth, control()->GetBestSize().y);
    relayout();
}

void IPropertiesDialogPanel::relayout() {
    wxWindow* value = control();
    if (!value)
        return;
    const wxSize client = GetClientSize();
    const wxSize caption = platform::labelTextSize(*label_);
    // valueColumn_ is 0 until the form's fitPanelsNow hands out the shared column, so a panel is
    // first laid out without one.
    const TPropertyPanelLayout layout = propertyPanelLayout(
        {client.x, client.y}, {caption.x, caption.y}, {controlWidth(*value), value->GetSize().y},
        chooseButton_ != nullptr, chooseButton_ ? chooseButton_->GetBestSize().y : 0, valueColumn_);
    label_->SetSize(formRect(layout.caption));
    value->SetSize(formRect(layout.control));
    if (chooseButton_)
        chooseButton_->SetSize(formRect(layout.button));
}

int IPropertiesDialogPanel::captionWidth() const {
    return platform::labelTextSize(*label_).x;
}

int IPropertiesDialogPanel::valueColumn() const {
    const wxWindow* value = control();
    return propertyValueColumn(value ? controlWidth(*value) : 0, chooseButton_ != nullptr);
}

// The taller of the two decides, so that a row fits both: a control 26 high beside a button of 32
// gives 32. The control counts with its present height, the button with its best one.
int IPropertiesDialogPanel::controlHeight() const {
    const wxWindow* value = control();
    const int button = chooseButton_ ? chooseButton_->GetBestSize().y : 0;
    return std::max(value ? value->GetSize().y : 0, button);
}

int IPropertiesDialogPanel::neededWidth() const {
    const wxWindow* value = control();
    return propertyPanelWidth(platform::labelTextSize(*label_).x, value ? controlWidth(*value) : 0,
                              chooseButton_ != nullptr);
}

void IPropertiesDialogPanel::setColour(TPropertyColour colour) {
    colour_ = colour;
    control()->SetBackgroundColour(propertyColour(colour));
    // A new background colour shows only when the control is painted again.
    control()->Refresh();
}

// Asks for the control's own state and ignores its parents', so a field does not read as disabled
// merely because the form around it is. focusNextField uses IsEnabled instead, which counts the
// parents too.
bool IPropertiesDialogPanel::enabled() const {
    return control()->IsThisEnabled();
}

const TASNumberRestrictions& IPropertiesDialogPanel::numberRestrictions() const {
    return unit_.numberRestrictions();
}

IPropertiesDialogStringPanel::IPropertiesDialogStringPanel(wxWindow* parent,
                                                           IPropertiesDialogUnit& unit)
    : IPropertiesDialogPanel(parent, unit) {
    editor_ = new TASRestrictedStringEdit(this);
    // The restrictions go in before the value, so that the editor already has them when the text
    // arrives.
    editor_->setRestrictions(unit.stringRestrictions());
    placeControl();
    if (unit.Val().isSet())
        editor_->putText(unit.Val().asString());
}

std::string IPropertiesDialogStringPanel::valueAsString() const {
    return editor_->text();
}

void IPropertiesDialogStringPanel::setValue(const std::string& text) {
    editor_->putText(text);
}

wxWindow* IPropertiesDialogStringPanel::control() const {
    return editor_;
}

IPropertiesDialogNumberPanel::IPropertiesDialogNumberPanel(wxWindow* parent,
                                                           IPropertiesDialogUnit& unit)
    : IPropertiesDialogPanel(parent, unit) {
    editor_ = new TASNumberEdit(this);
    // A copy, so that setting Precision to 0 for a whole-number type leaves the unit's own
    // restrictions as they are. numberRestrictions() of this panel then reports the editor's, not
    // the unit's.
    TASNumberRestrictions restrictions;
    restrictions.Assign(unit.numberRestrictions());
    if (wholeNumberType(unit.type))
        restrictions.Precision = 0;
    editor_->SetRestrictions(restrictions);
    placeControl();
    if (unit.Val().isSet()) {
        // A value that does not convert is logged and the editor stays as made; the exception must
        // not leave the constructor, or one bad value would keep the whole panel from being built.
        try {
            editor_->setDoubleValue(unit.Val().asFloat());
        } catch (const std::exception& error) {
            KESTREL_LOG("Value of " + unit.DisplayName() + " is no number: " + error.what());
        }
    }
}

std::string IPropertiesDialogNumberPanel::valueAsString() const {
    return editor_->text();
}

void IPropertiesDialogNumberPanel::setValue(const std::string& text) {
    editor_->putText(text);
}

wxWindow* IPropertiesDialogNumberPanel::control() const {
    return editor_;
}

const TASNumberRestrictions& IPropertiesDialogNumberPanel::numberRestrictions() const {
    return editor_->Restrictions();
}

IPropertiesDialogDatePanel::IPropertiesDialogDatePanel(wxWindow* parent,
                                                       IPropertiesDialogUnit& unit)
    : IPropertiesDialogPanel(parent, unit) {
    editor_ = new platform::DatePicker(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition,
                                       wxDefaultSize, wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    placeControl();
    // With no value, or one that fails to convert, the picker keeps the state it was made with.
    if (unit.Val().isSet()) {
        try {
            setDate(unit.Val().asDateTime());
        } catch (const std::exception& error) {
            KESTREL_LOG("Value of " + unit.DisplayName() + " is no date: " + error.what());
        }
    }
    // A date chosen in the calendar replaces the text typed. One the calendar read from the
    // text itself does not: under some locales it reads 31.02 as 3 March.
    editor_->Bind(wxEVT_DATE_CHANGED, [this](wxDateEvent& event) {
        event.Skip();
        // With 31.02.2026 typed, the text still equals typed_, so the change came from reading
        // that text and typed_ stays. A differing text means a date of the calendar's own. Without
        // a text part there is nothing to compare and typed_ is dropped.
        if (const wxTextCtrl* text = textPart(); !text || text->GetValue().utf8_string() != typed_)
            typed_.clear();
    });
    // Only these handlers fill typed_: a picker without a text part leaves it empty, and then its
    // own value alone counts.
    if (wxTextCtrl* text = textPart()) {
        text->Bind(wxEVT_TEXT, [this, text](wxCommandEvent& event) {
            event.Skip();
            typed_ = text->GetValue().utf8_string();
        });
        text->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            event.Skip();
            // The calendar puts its last date back into a text naming no date as the field is
            // left, and that reaches the text handler as typing: what the user typed is taken
            // here, before the calendar's turn, and refused after it.
            const std::string bad = typedDate();
            // Captured by value, since typed_ may be overwritten before the deferred call runs. An
            // empty text restores nothing, and refuseLeaving then finds out for itself whether
            // typed_ is to be refused.
            CallAfter([this, bad] {
                if (!bad.empty())
                    typed_ = bad;
                refuseLeaving();
            });
        });
    }
}

wxTextCtrl* IPropertiesDialogDatePanel::textPart() const {
    return platform::datePickerText(*editor_);
}

void IPropertiesDialogDatePanel::setDate(const TDateTime& date) {
    if (!date.isValid())
        return;
    int year = 0;
    int month = 0;
    int day = 0;
    date.decodeDate(year, month, day);
    // wxDateTime counts months from 0, TDateTime from 1: March goes in as 3 - 1 = 2. dateTime()
    // adds the 1 back.
    editor_->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day),
                                 static_cast<wxDateTime::Month>(month - 1), year));
    // Cleared after SetValue, so that whatever the text handler recorded meanwhile goes too. A
    // text left here would win over the new date in dateTime() and shownText().
    typed_.clear();
}

// A typed text that reads as a date wins over the picker's value. One that does not read falls
// through to the picker, so the result here does not tell that the text is refused; ask
// typedDate() for that.
TDateTime IPropertiesDialogDatePanel::dateTime() const {
    // A date typed and not yet read by the calendar (OK pressed without leaving the field).
    if (const std::optional<platform::CalendarDate> typed = platform::readPolishDate(typed_))
        return TDateTime::fromDate(typed->year, typed->month, typed->day);
    const wxDateTime value = editor_->GetValue();
    if (!value.IsValid())
        return TDateTime();
    return TDateTime::fromDate(value.GetYear(), value.GetMonth() + 1, value.GetDay());
}

// Not empty only when polishDateRefusal gives a reason against the typed text. A good date and an
// untouched field both give "", so callers can take any text returned as one to refuse.
std::string IPropertiesDialogDatePanel::typedDate() const {
    return platform::polishDateRefusal(typed_).empty() ? std::string() : typed_;
}

// The typed text comes first, even one that is no date; then the picker's own text, and the
// formatted value when the picker has no text part.
std::string IPropertiesDialogDatePanel::shownText() const {
    if (!typed_.empty())
        return typed_;
    const wxTextCtrl* text = textPart();
    return text ? text->GetValue().utf8_string() : valueAsString();
}

// Runs deferred, after the focus has moved, so the panel may by now be hidden or on its way to
// deletion; both end it quietly, as does a text that is no longer refused.
void IPropertiesDialogDatePanel::refuseLeaving() {
    const std::string typed = typedDate();
    wxTextCtrl* text = textPart();
    if (typed.empty() || !text || IsBeingDeleted() || !IsShownOnScreen())
        return;
    // Only when the focus went to another field of the form: not to a box, another program,
    // or back here.
    const wxWindow* now = FindFocus();
    if (!now || now == text ||
        wxGetTopLevelParent(const_cast<wxWindow*>(now)) != wxGetTopLevelParent(this))
        return;
    // ChangeValue sends no text event, unlike SetValue, so typed_ is not touched by putting the
    // refused text back.
    text->ChangeValue(wxString::FromUTF8(typed));
    showInfoBox("Data „" + typed + "” w polu „" + unit().DisplayName() + "” " +
                platform::polishDateRefusal(typed) + ".");
    // Only after the box is closed, as the box holds the focus while it is up.
    text->SetFocus();
    // Selects the whole text, so that the next key typed replaces it.
    text->SetSelection(-1, -1);
}

std::string IPropertiesDialogDatePanel::valueAsString() const {
    return DateToStr(dateTime());
}

void IPropertiesDialogDatePanel::setValue(const std::string& text) {
    const TDateTime date = readStoredDateTime(text);
    if (!date.isValid()) {
        KESTREL_LOG("Not a date for " + unit().DisplayName() + ": " + text);
        return;
    }
    setDate(date);
}

wxWindow* IPropertiesDialogDatePanel::control() const {
    return editor_;
}

IPropertiesDialogTimePanel::IPropertiesDialogTimePanel(wxWindow* parent,
                                                       IPropertiesDialogUnit& unit)
    : IPropertiesDialogPanel(parent, unit) {
    editor_ = new wxTimePickerCtrl(this, wxID_ANY);
    placeControl();
    if (unit.Val().isSet()) {
        try {
            setTime(unit.Val().asDateTime());
        } catch (const std::exception& error) {
            KESTREL_LOG("Value of " + unit.DisplayName() + " is no time: " + error.what());
        }
    }
}

// Takes the time of day alone: a date stored with it is not kept, and milliseconds are dropped, so
// 12:30:15.500 is set as 12:30:15.
void IPropertiesDialogTimePanel::setTime(const TDateTime& time) {
    if (!time.isValid())
        return;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    time.decodeTime(hour, minute, second, millisecond);
    editor_->SetTime(hour, minute, second);
}

// A picker that cannot give its time yields an empty TDateTime, which valueAsString passes on to
// TimeToStr.
TDateTime IPropertiesDialogTimePanel::dateTime() const {
    int hour = 0;
    int minute = 0;
    int second = 0;
    if (!editor_->GetTime(&hour, &minute, &second))
        return TDateTime();
    return TDateTime::fromTime(hour, minute, second);
}

std::string IPropertiesDialogTimePanel::valueAsString() const {
    return TimeToStr(dateTime());
}

void IPropertiesDialogTimePanel::setValue(const std::string& text) {
    const TDateTime time = readStoredDateTime(text);
    if (!time.isValid()) {
        KESTREL_LOG("Not a time for " + unit().DisplayName() + ": " + text);
        return;
    }
    setTime(time);
}

wxWindow* IPropertiesDialogTimePanel::control() const {
    return editor_;
}

IPropertiesDialogListPanel::IPropertiesDialogListPanel(wxWindow* parent,
                                                       IPropertiesDialogUnit& unit)
    : IPropertiesDialogPanel(parent, unit)
    , offersNewValue_(unit.newValueClicked.size() > 0) {
    editor_ = new TRestrictedComboBox(this);
    placeControl();
    fill(unit.Items);
    // Connected after the first fill, so setting those entries does not reach comboChanged. The
    // opening value below is set with the handler already in place.
    editor_->valueChanged.connect(this, &IPropertiesDialogListPanel::comboChanged);
    if (unit.Val().isSet()) {
        const std::string value = unit.Val().asString();
        const int index = comboEntryIndex(editor_->Items(), value);
        // A negative index gets through only for an empty value, where it clears the selection.
        // With entries A and B and the value C, the index is negative and C goes in as plain text:
        // text() gives what the field shows, while valueAsString() goes by the selected entry.
        if (index >= 0 || value.empty())
            editor_->SetItemIndex(index);
        else
            editor_->SetText(value);
    }
}

std::string IPropertiesDialogListPanel::text() const {
    return editor_->text();
}

void IPropertiesDialogListPanel::fill(const TStringList& items) {
    std::vector<std::string> entries;
    for (int i = 0; i < items.Count(); ++i)
        entries.push_back(items[i]);
    // Must stay the last entry: comboChanged knows it by its position, not by its text.
    if (offersNewValue_)
        entries.push_back(kNewValueEntry);
    editor_->SetItems(entries);
}

void IPropertiesDialogListPanel::comboChanged() {
    const std::string name = unit().DisplayName();
    // With three items and the new-value entry the list has 4 entries, so index 3 is the match.
    // fill puts in at least that one entry when offersNewValue_ is set, so "nothing selected" (-1)
    // does not match. The unit's valueChanged follows in either case.
    if (offersNewValue_ && editor_->ItemIndex() == static_cast<int>(editor_->Items().size()) - 1)
        emitSignal(__FILE__, __LINE__, this, "Unit->newValueClicked", unit().newValueClicked, name);
    emitSignal(__FILE__, __LINE__, this, "Unit->valueChanged", unit().valueChanged, name);
}

int IPropertiesDialogListPanel::itemIndex() const {
    return editor_->ItemIndex();
}

// An index out of range, -1 for no selection included, gives "".
std::string IPropertiesDialogListPanel::entry(int index) const {
    const std::vector<std::string> entries = editor_->Items();
    if (index < 0 || index >= static_cast<int>(entries.size()))
        return std::string();
    return entries[index];
}

// While the new-value entry is selected, this returns that entry's label like any other, so a
// caller storing the value has to tell it apart.
std::string IPropertiesDialogListPanel::valueAsString() const {
    return entry(itemIndex());
}

// Unlike the constructor, this does not show a text the list lacks.
void IPropertiesDialogListPanel::setValue(const std::string& text) {
    if (text.empty()) {
        editor_->SetItemIndex(-1);
        return;
    }
    const int index = comboEntryIndex(editor_->Items(), text);
    if (index >= 0)
        editor_->SetItemIndex(index);
}

wxWindow* IPropertiesDialogListPanel::control() const {
    return editor_;
}

// The panel becomes a child window of parent, which destroys it. A caller must test for null, the
// answer for the kind None.
IPropertiesDialogPanel* createPropertiesPanel(wxWindow* parent, IPropertiesDialogUnit& unit) {
    IPropertiesDialogPanel* panel = nullptr;
    switch (propertyPanelKind(unit)) {
    case TPropertyPanelKind::String:
        panel = new IPropertiesDialogStringPanel(parent, unit);
        break;
    case TPropertyPanelKind::Number:
        panel = new IPropertiesDialogNumberPanel(parent, unit);
        break;
    case TPropertyPanelKind::Date:
        panel = new IPropertiesDialogDatePanel(parent, unit);
        break;
    case TPropertyPanelKind::Time:
        panel = new IPropertiesDialogTimePanel(parent, unit);
        break;
    case TPropertyPanelKind::List:
        panel = new IPropertiesDialogListPanel(parent, unit);
        break;
    case TPropertyPanelKind::None:
        return nullptr;
    }
    // Each case that gets here has made a panel. A new kind needs its own case above, or a
    // required unit would reach this line with null.
    if (unit.required)
        panel->setColour(requiredColour(true));
    return panel;
}

// --- form ---

TPropertiesDialogForm::TPropertiesDialogForm(wxWindow* owner)
    : TASDialogForm(owner, "-",
                    wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER) {
    SetSize(kPropertyFormWidth, GetSize().y);
    SetAlign(&ButtonBar(), alRight);
    panelArea_ = new IVGridAligner(this);
    SetAlign(panelArea_, alClient);
    // Two lines, so that the longest note shows whole in the form's width.
    status_ = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                               wxST_NO_AUTORESIZE, "fieldNote");
    // Two text lines and 6 pixels over: a character height of 16 gives 2 * 16 + 6 = 38. The
    // no-autoresize style keeps that height when the label changes.
    status_->SetSize(GetClientSize().x, 2 * status_->GetCharHeight() + 6);
    SetAlign(status_, alBottom);
    okButton_ =
        ButtonBar().AddButton("&OK", true, loadGlyph("kestrel/ok_32.bmp"), mrOk, "", nullptr);
    cancelButton_ = ButtonBar().AddButton("&Anuluj", true, loadGlyph("kestrel/cancel_32.bmp"),
                                          mrCancel, "", nullptr);
    // The hook sees a key before the focused control does, which is how Enter and Escape work the
    // same in each field.
    Bind(wxEVT_CHAR_HOOK, &TPropertiesDialogForm::onCharHook, this);
    // The title bar's close is a Cancel.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A close that cannot be vetoed, or one of a form not running modally, skips the checks
        // and goes on to the toolkit's handling.
        if (event.CanVeto() && IsModal()) {
            closeChecked(mrCancel);
            return;
        }
        event.Skip();
    });
    // However the focus comes to a field (Tab, a click, a choose button), its row shows.
    panelArea_->Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& event) {
        event.Skip();
        wxWindow* row = event.GetWindow();
        // Climbs to the direct child of the panel area, for the focus may lie in a part of a
        // picker. Null when the window is not inside the area.
        while (row && row->GetParent() != panelArea_)
            row = row->GetParent();
        if (row)
            scrollToField(*row);
        // Moving between parts of the noted row keeps the note; entering another row clears it.
        if (row != notedRow_ && !status_->GetLabel().empty()) {
            notedRow_ = nullptr;
            status_->SetLabel(wxString());
        }
    });
}

void TPropertiesDialogForm::noteField(wxWindow& field, const std::string& note) {
    wxWindow* row = &field;
    while (row && row->GetParent() != panelArea_)
        row = row->GetParent();
    const auto* panel = dynamic_cast<IPropertiesDialogPanel*>(row);
    // Null for a field outside the panel area. The next row to take the focus then differs from
    // it, and the note is cleared as usual.
    notedRow_ = row;
    status_->SetLabel(wxString::FromUTF8(
        (panel ? "Pole „" + panel->caption() + "” " : std::string("To pole ")) + note));
    // Breaks the label into lines, which note() undoes. The width is kept at 1 or more because
    // Wrap takes a negative one as no wrapping.
    status_->Wrap(std::max(1, status_->GetSize().x - 4));
}

std::string TPropertiesDialogForm::note() const {
    std::string shown = status_->GetLabel().utf8_string();
    // The wrapping's line ends stand where spaces were.
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    return shown;
}

void TPropertiesDialogForm::showRows(int rows) {
    rows_ = rows;
    // Brings the area and the status line up to date before they are measured below.
    Realign();
    const int wanted = rows * rowHeight_;
    const wxSize client = GetClientSize();
    const int frame = GetSize().y - client.y;
    const int screen = wxDisplay(this).GetClientArea().height - frame;
    // From the area's own measures: while the window manager is still sizing the window its
    // client size may be an older one than the area's, and the difference of the two would
    // shrink the window to its title bar.
    const wxSize area = panelArea_->GetSize();
    const int border = area.y - panelArea_->GetClientSize().y;
    // The status line at least: a client not yet as tall as it leaves the area no height.
    const int strips = std::max(status_->GetSize().y, client.y - area.y);
    // Five rows of 30, a border of 2 and strips of 38 make 38 + 2 + 150 = 190. With a work area of
    // 1040 and a frame of 30 the client height stops at 1010 and the remaining rows scroll.
    const int height = std::min(screen, strips + border + wanted);
    // The same height becomes the minimum, so the user can make the form taller but not hide rows
    // asked for. The minimum width is left to fitPanelsNow.
    SetMinClientSize(wxSize(GetMinClientSize().x, height));
    SetClientSize(client.x, height);
    Realign();
}

void TPropertiesDialogForm::fitPanels() {
    fitPanelsNow();
    CallAfter([this] { fitPanelsNow(); });
}

// Measures all panels first and sizes them afterwards, since the common column and row height are
// the largest of what each one needs. Children of the area that are no panels are passed over.
void TPropertiesDialogForm::fitPanelsNow() {
    std::vector<IPropertiesDialogPanel*> panels;
    int caption = 0;
    int column = 0;
    int tallest = 0;
    for (wxWindow* child : panelArea_->GetChildren())
        if (auto* panel = dynamic_cast<IPropertiesDialogPanel*>(child)) {
            panels.push_back(panel);
            caption = std::max(caption, panel->captionWidth());
            column = std::max(column, panel->valueColumn());
            tallest = std::max(tallest, panel->controlHeight());
        }
    // One width and one height for all, the captions in one column and the controls in
    // another, every control whole inside its row.
    const int width = propertyPanelWidthFor(caption, column);
    const int height = propertyRowHeight(tallest);
    for (IPropertiesDialogPanel* panel : panels) {
        // The column goes in before SetSize, whose size event already lays the panel out. The
        // explicit relayout is for a panel whose size stays the same and so may get no such event.
        panel->setValueColumn(column);
        panel->SetSize(width, height);
        panel->relayout();
    }
    // The window's height was worked out for the old row height. When a second pass finds the same
    // height, this is skipped and the window keeps its height.
    if (height != rowHeight_) {
        rowHeight_ = height;
        showRows(rows_);
    }
    // Room for the widest panel and the scroll bar beside it, within the screen.
    const int scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    // Panels 400 wide and a bar of 16 in an area of 380 lack 36, so the form grows by 36. A form
    // already wide enough is not made narrower.
    const int missing = width + std::max(scrollBar, 0) - panelArea_->GetClientSize().x;
    if (missing > 0) {
        const wxRect screen = wxDisplay(this).GetClientArea();
        SetSize(std::min(screen.width, GetSize().x + missing), GetSize().y);
    }
    const wxRect screen = wxDisplay(this).GetClientArea();
    // The least width keeps the panels, the scroll bar and the button bar side by side, unless the
    // screen is narrower. The minimum height set by showRows is carried over.
    const int needed = width + std::max(scrollBar, 0) + ButtonBar().GetSize().x;
    SetMinClientSize(wxSize(std::min(needed, screen.width), GetMinClientSize().y));
    Realign();
    panelArea_->Realign();
}

bool TPropertiesDialogForm::focusNextField() {
    // The fields that take a value, in row order: each panel's value control. A choose button
    // beside one is no field: Enter passing through it would swallow the next value typed.
    std::vector<IPropertiesDialogPanel*> panels;
    for (wxWindow* child : panelArea_->GetChildren())
        if (auto* panel = dynamic_cast<IPropertiesDialogPanel*>(child))
            panels.push_back(panel);
    if (panels.empty())
        return false;
    // The panel holding the focus (its control, a part of it, or its choose button reached by
    // Tab); the last when the focus is in none.
    std::size_t current = panels.size() - 1;
    for (wxWindow* focus = FindFocus(); focus && focus != this; focus = focus->GetParent()) {
        const auto found = std::find(panels.begin(), panels.end(), focus);
        if (found != panels.end()) {
            current = static_cast<std::size_t>(found - panels.begin());
            break;
        }
    }
    // Tries each panel once, the current one last. Of three panels with the focus in the third,
    // step 1 gives (2 + 1) % 3 = 0, the first, and the result is true. A single enabled panel is
    // its own successor and gives true as well.
    for (std::size_t step = 1; step <= panels.size(); ++step) {
        IPropertiesDialogPanel* panel = panels[(current + step) % panels.size()];
        wxWindow* field = panel->control();
        if (!field->IsEnabled())
            continue;
        field->SetFocus();
        // Where the user is about to type, also below the rows on screen.
        scrollToField(*panel);
        return panel == panels.front();
    }
    return false;
}

void TPropertiesDialogForm::scrollToField(wxWindow& panel) {
    int unitX = 0;
    int unitY = 0;
    panelArea_->GetScrollPixelsPerUnit(&unitX, &unitY);
    // The area does not scroll vertically, and there is no unit to reckon with.
    if (unitY <= 0)
        return;
    const int top = panelArea_->scrollPosition();
    // The panel's place within all rows, not within the part shown.
    const int from = panel.GetPosition().y + top;
    const int unit = platform::scrollUnitToShow(top, panelArea_->GetClientSize().y, from,
                                                from + panel.GetSize().y, unitY);
    // A negative unit means no scrolling is needed; the -1 leaves the horizontal position alone.
    if (unit >= 0)
        panelArea_->Scroll(-1, unit);
}

void TPropertiesDialogForm::focusField(IPropertiesDialogPanel& panel) {
    wxWindow* field = panel.control();
    // For a date the text inside the picker takes the focus, where there is one, as that is where
    // the typing goes.
    if (auto* date = dynamic_cast<IPropertiesDialogDatePanel*>(&panel); date && date->textPart())
        field = date->textPart();
    field->SetFocus();
    scrollToField(panel);
}

// Call it once, after all buttons are on the bar: a button added later is not checked, and a
// second call would wrap the handlers again and ask twice.
void TPropertiesDialogForm::setCloseChecks(std::function<bool()> accept,
                                           std::function<bool()> discard) {
    accept_ = std::move(accept);
    discard_ = std::move(discard);
    // The bar's buttons end the form after their OnClick: a check that keeps it clears the
    // result first. Buttons made by the dialog (after OK and Cancel) are checked as OK.
    for (TASToolbarButton* button : ButtonBar().Buttons()) {
        const bool cancel = button->ModalResult() == mrCancel;
        // A button without a result does not end the form, so there is nothing to check.
        if (!cancel && button->ModalResult() == mrNone)
            continue;
        button->OnClick = [this, cancel, before = button->OnClick](TObject* sender) {
            if (before)
                before(sender);
            // The button's own handler has run by now and may have cleared the result to keep the
            // form open; then no question is asked. Nor is one while another check is still up.
            if (GetReturnCode() == mrNone || checking_)
                return;
            // Read at the click, not captured: the member's present function is the one that runs.
            const std::function<bool()>& check = cancel ? discard_ : accept_;
            if (!check)
                return;
            const int result = GetReturnCode();
            checking_ = true;
            const bool closes = check();
            checking_ = false;
            SetReturnCode(closes ? result : mrNone);
        };
    }
}

void TPropertiesDialogForm::closeChecked(int result) {
    if (!IsModal() || checking_)
        return;
    // Both spellings of Cancel lead to the discard check, any other result to the accept check.
    // Without a check set, the form ends at once.
    const bool cancel = result == mrCancel || result == wxID_CANCEL;
    if (const std::function<bool()>& check = cancel ? discard_ : accept_) {
        checking_ = true;
        const bool closes = check();
        checking_ = false;
        // The check may itself have ended the form, and EndModal must not be called on one no
        // longer modal.
        if (!closes || !IsModal())
            return;
    }
    EndModal(result);
}

void TPropertiesDialogForm::onCharHook(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
        closeChecked(mrCancel);
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // The focus moves before the close is tried, so when the accept check refuses, the user is
        // already in the first field. Returning without Skip keeps Enter from also pressing a
        // default button.
        if (focusNextField())
            closeChecked(mrOk);
        return;
    default:
        event.Skip();
    }
}

} // namespace tavelon::kestrel
