/*
 * Builds the filter panels and keeps their controls and widths in step. A range or date panel
 * makes its controls, asks what width they need, widens itself and then places them from a
 * computed layout, in that order, since the layout depends on the final width. Its bounds sit
 * behind check boxes that enable their editors, both on a user's click and when set from code.
 * Values stay in the wxWidgets controls and are read from there on request; of the classes here,
 * only the lookup list announces a change.
 */
#include "ifilterpanels.h"

#include "Kestrel/KestrelSqlGui/ASNumberEdit.h"
#include "Kestrel/KestrelSqlGui/filterpanellayout.h"
#include "Kestrel/KestrelSqlGui/igridaligner.h"
#include "platform/wx/date_picker.h"
#include "platform/wx/window_fit.h"
#include "platform/wx/wx_utf8.h"

#include <wx/datectrl.h>
#include <wx/timectrl.h>

#include <algorithm>

namespace tavelon::kestrel {

namespace {

wxRect panelRect(const TLayoutRect& rect) {
    return wxRect(rect.left, rect.top, rect.width, rect.height);
}

using platform::fromUtf8;

// The width an editor asks for. A picker made of a text and buttons side by side may ask for
// less than its parts together need, with the toolkit's small gap between them; then that.
int editorWidth(const wxWindow& editor) {
    constexpr int kGapBetweenParts = 2;
    int parts = 0;
    // A gap is added once there is a width before it: parts of 90, 20 and 22 give 90 + 22 + 24 =
    // 136, which wins over a best size of 120. An editor without children gives 0 and keeps its
    // own best size.
    for (const wxWindow* part : editor.GetChildren())
        parts += part->GetBestSize().x + (parts > 0 ? kGapBetweenParts : 0);
    return std::max(editor.GetBestSize().x, parts);
}

} // namespace

IFilterUnit::IFilterUnit(wxWindow* parent, int width, int height)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(width, height), wxTAB_TRAVERSAL) {
    label_ = new wxStaticText(this, wxID_ANY, "Unit", wxDefaultPosition, wxDefaultSize,
                              wxST_NO_AUTORESIZE);
    label_->SetFont(label_->GetFont().Bold());
    // Best sizes are cached; dropping the old one makes the height below come from the bold font.
    label_->InvalidateBestSize();
    label_->SetSize(panelRect({10, 5, width - 20, label_->GetBestSize().y}));
}

// Grows, never shrinks, and touches the panel and its caption alone. Controls under the caption
// stay put, so code that wants them to use the new width has to place them afterwards, as the
// range constructor and IFilterListUnit::setEntries do.
void IFilterUnit::widen(int width) {
    if (width <= GetSize().x)
        return;
    SetSize(width, GetSize().y);
    label_->SetSize(width - 20, label_->GetSize().y);
}

int IFilterUnit::captionHeight() const {
    return label_->GetSize().y;
}

void IFilterUnit::setUnitName(const std::string& name) {
    unitName_ = name;
    label_->SetLabel(fromUtf8(name));
    // A caption longer than the panel widens it rather than being cut.
    label_->InvalidateBestSize();
    // The label does not resize itself (wxST_NO_AUTORESIZE), so the text is measured here and the
    // width passed on; a result no wider than the panel changes nothing.
    widen(filterRangeWidth(GetSize().x, platform::labelTextSize(*label_).x));
}

// --- text patterns ---

IFilterStringUnit::IFilterStringUnit(wxWindow* parent, int width, int height)
    : IFilterUnit(parent, width, height) {
    list_ =
        new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_SINGLE);
    // As wide as their words: three buttons of the toolkit's standard width do not fit a panel.
    const auto button = [this](const char* label) {
        return new wxButton(this, wxID_ANY, wxString::FromUTF8(label), wxDefaultPosition,
                            wxDefaultSize, wxBU_EXACTFIT);
    };
    add_ = button("Dodaj");
    remove_ = button("Usuń");
    change_ = button("Zmień");
    // Enter in the edit line adds its pattern, as "Dodaj" does.
    edit_ = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                           wxTE_PROCESS_ENTER);
    const int buttonWidth =
        std::max({add_->GetBestSize().x, remove_->GetBestSize().x, change_->GetBestSize().x});
    const TFilterStringLayout layout =
        filterStringLayout({width, height}, captionHeight(), {buttonWidth, add_->GetBestSize().y},
                           edit_->GetBestSize().y);
    list_->SetSize(panelRect(layout.list));
    add_->SetSize(panelRect(layout.add));
    remove_->SetSize(panelRect(layout.remove));
    change_->SetSize(panelRect(layout.change));
    edit_->SetSize(panelRect(layout.edit));
    list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { listClicked(); });
    add_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { addClicked(); });
    remove_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { removeClicked(); });
    change_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { changeClicked(); });
    edit_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { addClicked(); });
}

// Every line of the list counts, selected or not; the selection here only picks the line to edit
// or delete.
std::vector<std::string> IFilterStringUnit::entries() const {
    std::vector<std::string> out;
    for (unsigned i = 0; i < list_->GetCount(); ++i)
        out.push_back(list_->GetString(i).utf8_string());
    return out;
}

void IFilterStringUnit::setEntries(const std::vector<std::string>& entries) {
    list_->Clear();
    for (const std::string& entry : entries)
        list_->Append(fromUtf8(entry));
}

void IFilterStringUnit::listClicked() {
    const int selected = list_->GetSelection();
    // ChangeValue, unlike SetValue, sends no text event. The copied pattern can now be edited and
    // put back with changeClicked(), as the line stays selected.
    if (selected != wxNOT_FOUND)
        edit_->ChangeValue(list_->GetString(selected));
}

// Empty text is ignored, a pattern already in the list is added a second time, and the edit line
// keeps its text.
void IFilterStringUnit::addClicked() {
    if (!edit_->GetValue().empty())
        list_->Append(edit_->GetValue());
}

void IFilterStringUnit::removeClicked() {
    const int selected = list_->GetSelection();
    if (selected != wxNOT_FOUND)
        list_->Delete(selected);
}

void IFilterStringUnit::changeClicked() {
    const int selected = list_->GetSelection();
    // Both conditions matter: SetString needs a valid index, and an empty edit line must not turn
    // a pattern into an empty one.
    if (selected != wxNOT_FOUND && !edit_->GetValue().empty())
        list_->SetString(selected, edit_->GetValue());
}

// --- number range ---

IFilterRangeUnit::IFilterRangeUnit(wxWindow* parent, int width, int height)
    : IFilterUnit(parent, width, height) {
    fromCheck_ = new wxCheckBox(this, wxID_ANY, wxString::FromUTF8("Od (włącznie):"));
    fromEdit_ = new TASNumberEdit(this);
    toCheck_ = new wxCheckBox(this, wxID_ANY, wxString::FromUTF8("Do (włącznie):"));
    toEdit_ = new TASNumberEdit(this);
    widen(
        filterRangeWidth(width, std::max(fromCheck_->GetBestSize().x, toCheck_->GetBestSize().x)));
    const TFilterRangeLayout layout =
        filterRangeLayout({GetSize().x, height}, captionHeight(), fromCheck_->GetBestSize().y,
                          fromEdit_->GetBestSize().y);
    fromCheck_->SetSize(panelRect(layout.fromCheck));
    fromEdit_->SetSize(panelRect(layout.fromEditor));
    toCheck_->SetSize(panelRect(layout.toCheck));
    toEdit_->SetSize(panelRect(layout.toEditor));
    // Matches the check boxes, which start unticked.
    fromEdit_->Disable();
    toEdit_->Disable();
    fromCheck_->Bind(wxEVT_CHECKBOX,
                     [this](wxCommandEvent&) { fromEdit_->Enable(fromCheck_->GetValue()); });
    toCheck_->Bind(wxEVT_CHECKBOX,
                   [this](wxCommandEvent&) { toEdit_->Enable(toCheck_->GetValue()); });
}

bool IFilterRangeUnit::fromChecked() const {
    return fromCheck_->GetValue();
}

bool IFilterRangeUnit::toChecked() const {
    return toCheck_->GetValue();
}

std::string IFilterRangeUnit::fromText() const {
    return fromEdit_->text();
}

std::string IFilterRangeUnit::toText() const {
    return toEdit_->text();
}

// Answers for both edits; it holds as long as they are given equal restrictions, as
// IFilterDialog::createPanel does.
const TASNumberRestrictions& IFilterRangeUnit::restrictions() const {
    return fromEdit_->Restrictions();
}

// SetValue raises no check box event, so the handler bound in the constructor does not run and the
// edit has to be enabled here as well.
void IFilterRangeUnit::setFromChecked(bool checked) {
    fromCheck_->SetValue(checked);
    fromEdit_->Enable(checked);
}

void IFilterRangeUnit::setToChecked(bool checked) {
    toCheck_->SetValue(checked);
    toEdit_->Enable(checked);
}

// --- dates and times ---

IFilterDateUnit::IFilterDateUnit(wxWindow* parent, int width, int height)
    : IFilterUnit(parent, width, height) {
    build(false);
}

// The kind of picker comes in as a flag because kind() is of no use here: while this constructor
// runs, a virtual call still reaches IFilterDateUnit and would answer Date for a time panel.
IFilterDateUnit::IFilterDateUnit(wxWindow* parent, int width, int height, bool times)
    : IFilterUnit(parent, width, height) {
    build(times);
}

void IFilterDateUnit::build(bool times) {
    auto picker = [this, times]() -> wxWindow* {
        if (times)
            return new wxTimePickerCtrl(this, wxID_ANY);
        return new platform::DatePicker(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition,
                                        wxDefaultSize, wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    };
    fromCheck_ = new wxCheckBox(
        this, wxID_ANY,
        wxString::FromUTF8(times ? "Od godziny (włącznie):" : "Od Dnia (włącznie):"));
    fromPicker_ = picker();
    toCheck_ = new wxCheckBox(
        this, wxID_ANY,
        wxString::FromUTF8(times ? "Do godziny (włącznie):" : "Do Dnia (włącznie):"));
    toPicker_ = picker();
    const int pickerWidth = editorWidth(*fromPicker_);
    widen(filterRangeWidth(GetSize().x, std::max({fromCheck_->GetBestSize().x,
                                                  toCheck_->GetBestSize().x, pickerWidth})));
    const TFilterRangeLayout layout =
        filterRangeLayout({GetSize().x, GetSize().y}, captionHeight(), fromCheck_->GetBestSize().y,
                          fromPicker_->GetBestSize().y, pickerWidth);
    fromCheck_->SetSize(panelRect(layout.fromCheck));
    fromPicker_->SetSize(panelRect(layout.fromEditor));
    toCheck_->SetSize(panelRect(layout.toCheck));
    toPicker_->SetSize(panelRect(layout.toEditor));
    fromPicker_->Disable();
    toPicker_->Disable();
    fromCheck_->Bind(wxEVT_CHECKBOX,
                     [this](wxCommandEvent&) { fromPicker_->Enable(fromCheck_->GetValue()); });
    toCheck_->Bind(wxEVT_CHECKBOX,
                   [this](wxCommandEvent&) { toPicker_->Enable(toCheck_->GetValue()); });
}

bool IFilterDateUnit::fromChecked() const {
    return fromCheck_->GetValue();
}

bool IFilterDateUnit::toChecked() const {
    return toCheck_->GetValue();
}

void IFilterDateUnit::setFromChecked(bool checked) {
    fromCheck_->SetValue(checked);
    fromPicker_->Enable(checked);
}

void IFilterDateUnit::setToChecked(bool checked) {
    toCheck_->SetValue(checked);
    toPicker_->Enable(checked);
}

// Tells the control by its type, as fromPicker_ and toPicker_ are plain wxWindow pointers. The
// value is given whether or not the bound is ticked, so a caller has to ask fromChecked() or
// toChecked() too. A control without a valid value gives a default TDateTime.
TDateTime IFilterDateUnit::pickerValue(wxWindow* picker) const {
    if (auto* time = dynamic_cast<wxTimePickerCtrl*>(picker)) {
        int hour = 0;
        int minute = 0;
        int second = 0;
        if (!time->GetTime(&hour, &minute, &second))
            return TDateTime();
        return TDateTime::fromTime(hour, minute, second);
    }
    const wxDateTime value = static_cast<wxDatePickerCtrl*>(picker)->GetValue();
    if (!value.IsValid())
        return TDateTime();
    // wxDateTime counts months from 0, TDateTime from 1: December is 11 here and becomes 12.
    return TDateTime::fromDate(value.GetYear(), value.GetMonth() + 1, value.GetDay());
}

void IFilterDateUnit::setPickerValue(wxWindow* picker, const TDateTime& value) {
    if (!value.isValid())
        return;
    if (auto* time = dynamic_cast<wxTimePickerCtrl*>(picker)) {
        int hour = 0;
        int minute = 0;
        int second = 0;
        int millisecond = 0;
        // Hours, minutes and seconds are taken over; the date part and the milliseconds are
        // dropped.
        value.decodeTime(hour, minute, second, millisecond);
        time->SetTime(hour, minute, second);
        return;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    value.decodeDate(year, month, day);
    // Month counting goes the other way: 31 December arrives as month 12 and is set as 11.
    static_cast<wxDatePickerCtrl*>(picker)->SetValue(
        wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day),
                   static_cast<wxDateTime::Month>(month - 1), year));
}

IFilterTimeUnit::IFilterTimeUnit(wxWindow* parent, int width, int height)
    : IFilterDateUnit(parent, width, height, true) {}

// --- lookup values ---

IFilterListUnit::IFilterListUnit(wxWindow* parent, int width, int height)
    : IFilterUnit(parent, width, height) {
    list_ =
        new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, wxLB_MULTIPLE);
    list_->SetSize(panelRect(filterListLayout({width, height}, captionHeight()).list));
    list_->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { listClicked(); });
}

std::vector<std::string> IFilterListUnit::entries() const {
    std::vector<std::string> out;
    for (unsigned i = 0; i < list_->GetCount(); ++i)
        if (list_->IsSelected(static_cast<int>(i)))
            out.push_back(list_->GetString(i).utf8_string());
    return out;
}

std::vector<std::string> IFilterListUnit::allEntries() const {
    std::vector<std::string> out;
    for (unsigned i = 0; i < list_->GetCount(); ++i)
        out.push_back(list_->GetString(i).utf8_string());
    return out;
}

void IFilterListUnit::setEntries(const std::vector<std::string>& entries) {
    list_->Clear();
    for (const std::string& entry : entries)
        list_->Append(fromUtf8(entry));
    // Every entry whole: the panel grows to the list's widest one and its scroll bar.
    list_->InvalidateBestSize();
    // The old width is kept to see whether widen() did something. A shorter set of entries leaves
    // the panel as wide as before, and then the list and its neighbours need no new places.
    const int was = GetSize().x;
    widen(filterRangeWidth(was, list_->GetBestSize().x));
    if (GetSize().x == was)
        return;
    list_->SetSize(panelRect(filterListLayout({GetSize().x, GetSize().y}, captionHeight()).list));
    // The neighbours have to make room for the wider panel. Under a parent that is not an
    // IGridAligner, this step is skipped.
    if (auto* area = dynamic_cast<IGridAligner*>(GetParent()))
        area->Realign();
}

bool IFilterListUnit::isSelected(int index) const {
    return list_->IsSelected(index);
}

// In a multiple-selection list this adds to the selection rather than replacing it, so createPanel
// can call it once per stored value. No event follows.
void IFilterListUnit::select(int index) {
    list_->SetSelection(index);
}

// Runs after the list has taken the click, so a receiver that calls entries() sees the new
// selection. createPanel connects IFilterDialog::listUnitChanged to the signal.
void IFilterListUnit::listClicked() {
    KESTREL_EMIT(valueChanged);
}

} // namespace tavelon::kestrel
