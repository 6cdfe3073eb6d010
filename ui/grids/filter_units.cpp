/*
 * Builds wxWidgets panels around one vertical sizer: the base constructor puts in the title, a
 * derived constructor adds its controls, and finishLayout attaches the sizer last. Panels with two
 * bounds go through placeBounds, which adds the check boxes and finishes the layout itself. The
 * controls hold the filter state, so the getters read values, masks and bounds from them at the
 * moment of the call. Filling a panel from code raises no toolkit event; valueChanged follows a
 * user's change of selection in a FilterListUnit.
 */
#include "ui/grids/filter_units.h"

#include "platform/wx/date_picker.h"
#include "ui/widgets/number_validator.h"
#include "ui/widgets/restricted_text_ctrl.h"
#include "ui/widgets/time_picker.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/clntdata.h>
#include <wx/datectrl.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/translation.h>

namespace tavelon::ui {

namespace {

constexpr int kPanelBorder = 4;

wxString valueOf(const wxListBox* list, unsigned item) {
    // The cast is unchecked, so client objects in the list have to be wxStringClientData, as
    // replaceItems attaches them. An item without one reads as an empty string.
    const auto* data = static_cast<const wxStringClientData*>(list->GetClientObject(item));
    return data ? data->GetData() : wxString();
}

} // namespace

FilterUnit::FilterUnit(wxWindow* parent, int width, int height)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(width, height),
              wxRAISED_BORDER | wxTAB_TRAVERSAL)
    , title_(new wxStaticText(this, wxID_ANY, "Unit"))
    , sizer_(new wxBoxSizer(wxVERTICAL)) {
    title_->SetFont(GetFont().Bold());
    sizer_->Add(title_, 0, wxEXPAND | wxALL, kPanelBorder);
}

FilterUnit::~FilterUnit() = default;

void FilterUnit::setId(const wxString& id) {
    id_ = id;
    // The empty key of a gettext catalogue holds its header, so an empty id goes to the title
    // without a lookup.
    title_->SetLabel(id.empty() ? id : wxGetTranslation(id));
}

void FilterUnit::finishLayout() {
    // From here the panel owns the sizer and deletes it. Controls have to be in the sizer before
    // this call, since Layout places what it finds there.
    SetSizer(sizer_);
    Layout();
}

// ---------------------------------------------------------------------------------------------

FilterListUnit::FilterListUnit(wxWindow* parent, int width, int height)
    : FilterUnit(parent, width, height)
    , list_(new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                          wxLB_MULTIPLE)) {
    // Proportion 1 against the title's 0: the list takes all the height the title leaves.
    sizer()->Add(list_, 1, wxEXPAND | wxALL, kPanelBorder);
    list_->Bind(wxEVT_LISTBOX, &FilterListUnit::onSelect, this);
    finishLayout();
}

// Gives the items' values, not the labels shown, in list order whatever order they were selected
// in. With nothing selected the array is empty.
wxArrayString FilterListUnit::values() const {
    wxArrayString selected;
    for (unsigned i = 0; i < list_->GetCount(); ++i)
        if (list_->IsSelected(static_cast<int>(i)))
            selected.Add(valueOf(list_, i));
    return selected;
}

wxArrayString FilterListUnit::allValues() const {
    wxArrayString all;
    for (unsigned i = 0; i < list_->GetCount(); ++i)
        all.Add(valueOf(list_, i));
    return all;
}

// Clear also drops the selection and deletes the old items' client objects; the list owns the new
// ones in turn. The translate flag is read here only, so it has to be set before the items are:
// changing it later leaves the labels shown as they are.
void FilterListUnit::replaceItems(const FilterListItems& items) {
    list_->Clear();
    for (const FilterListItem& item : items)
        list_->Append(translate_ ? shownFilterLabel(item.label) : item.label,
                      new wxStringClientData(item.value));
}

// In a wxLB_MULTIPLE list each call adds to the selection instead of moving it. Positions count
// from 0 and must lie below the list's item count. No wxEVT_LISTBOX follows, so valueChanged stays
// silent.
void FilterListUnit::selectPositions(const std::vector<std::size_t>& positions) {
    for (const std::size_t position : positions)
        list_->SetSelection(static_cast<int>(position));
}

// Runs when an item is deselected as well as selected; handlers read the new state through
// values().
void FilterListUnit::onSelect(wxCommandEvent&) {
    valueChanged.emit(this);
}

// ---------------------------------------------------------------------------------------------

FilterStringUnit::FilterStringUnit(wxWindow* parent, int width, int height)
    : FilterUnit(parent, width, height)
    , list_(new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                          wxLB_SINGLE | wxLB_NEEDED_SB))
    // As wide as their words, not the toolkit's standard button width: two standard buttons
    // are wider than the panel.
    , add_(new wxButton(this, wxID_ANY, wxGetTranslation("Add"), wxDefaultPosition, wxDefaultSize,
                        wxBU_EXACTFIT))
    , remove_(new wxButton(this, wxID_ANY, wxGetTranslation("Remove"), wxDefaultPosition,
                           wxDefaultSize, wxBU_EXACTFIT))
    , change_(new wxButton(this, wxID_ANY, wxGetTranslation("Change"), wxDefaultPosition,
                           wxDefaultSize, wxBU_EXACTFIT))
    , text_(new wxTextCtrl(this, wxID_ANY)) {
    sizer()->Add(list_, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, kPanelBorder);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    // Equal proportions give the buttons equal widths, so the row's minimum is three times its
    // widest button: buttons wanting 50, 70 and 60 pixels need 210, not 180.
    for (wxButton* button : {add_, remove_, change_})
        row->Add(button, 1, wxEXPAND);
    sizer()->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT, kPanelBorder);
    sizer()->Add(text_, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kPanelBorder);

    // The sizer's minimum as a window size: the panel's border added.
    const wxSize minimum = ClientToWindowSize(sizer()->GetMinSize());
    // Decided once, from the width given at construction; a later resize does not move the button.
    // With a row of 210 and a border of 4 on either side, the sizer asks for at least 218 before
    // the panel's own border.
    if (GetSize().x < minimum.x) {
        row->Detach(change_);
        // Detach only took the button out of the row, the window itself lives on. The sizer holds
        // title, list, row and text field, 4 items, so index 3 puts the button between the row and
        // the text field.
        sizer()->Insert(sizer()->GetItemCount() - 1, change_, 0, wxEXPAND | wxLEFT | wxRIGHT,
                        kPanelBorder);
        changeOnOwnLine_ = true;
    }

    list_->Bind(wxEVT_LISTBOX, &FilterStringUnit::onSelect, this);
    add_->Bind(wxEVT_BUTTON, &FilterStringUnit::onAdd, this);
    remove_->Bind(wxEVT_BUTTON, &FilterStringUnit::onRemove, this);
    change_->Bind(wxEVT_BUTTON, &FilterStringUnit::onChange, this);
    finishLayout();
}

// Only masks in the list count; text typed but not yet added or changed is not part of the filter.
wxArrayString FilterStringUnit::values() const {
    return list_->GetStrings();
}

void FilterStringUnit::setMasks(const wxArrayString& masks) {
    list_->Clear();
    if (!masks.empty())
        list_->Append(masks);
}

// Copies the mask into the field for editing, from where onChange can write it back. ChangeValue,
// unlike SetValue, sends no text event.
void FilterStringUnit::onSelect(wxCommandEvent&) {
    const int selected = list_->GetSelection();
    if (selected != wxNOT_FOUND)
        text_->ChangeValue(list_->GetString(static_cast<unsigned>(selected)));
}

// Appends at the end and keeps duplicates. An empty field adds nothing, and the field keeps its
// text afterwards.
void FilterStringUnit::onAdd(wxCommandEvent&) {
    if (!text_->GetValue().empty())
        list_->Append(text_->GetValue());
}

void FilterStringUnit::onRemove(wxCommandEvent&) {
    const int selected = list_->GetSelection();
    if (selected != wxNOT_FOUND)
        list_->Delete(static_cast<unsigned>(selected));
}

// Overwrites the selected mask in its place, so the order of the masks holds. Without a selection,
// or with an empty field, nothing changes; an empty text does not delete the mask.
void FilterStringUnit::onChange(wxCommandEvent&) {
    const int selected = list_->GetSelection();
    if (selected != wxNOT_FOUND && !text_->GetValue().empty())
        list_->SetString(static_cast<unsigned>(selected), text_->GetValue());
}

// ---------------------------------------------------------------------------------------------

FilterBoundsUnit::FilterBoundsUnit(wxWindow* parent, int width, int height)
    : FilterUnit(parent, width, height) {}

// To be called once, from the derived constructor, after both controls have been made as children
// of this panel. The base constructor cannot do it, because the controls do not exist yet while it
// runs. The check box accessors and setters rely on the pointers set here.
void FilterBoundsUnit::placeBounds(wxWindow* from, wxWindow* to) {
    fromControl_ = from;
    toControl_ = to;
    fromCheck_ = new wxCheckBox(this, wxID_ANY, wxGetTranslation("From (inclusive):"));
    toCheck_ = new wxCheckBox(this, wxID_ANY, wxGetTranslation("To (inclusive):"));
    sizer()->AddStretchSpacer(1);
    sizer()->Add(fromCheck_, 0, wxEXPAND | wxALL, kPanelBorder);
    sizer()->Add(from, 0, wxEXPAND | wxALL, kPanelBorder);
    sizer()->AddStretchSpacer(1);
    sizer()->Add(toCheck_, 0, wxEXPAND | wxALL, kPanelBorder);
    sizer()->Add(to, 0, wxEXPAND | wxALL, kPanelBorder);
    sizer()->AddStretchSpacer(1);
    // The check boxes come after their controls in creation order: the tab order follows the
    // lines as shown.
    fromCheck_->MoveBeforeInTabOrder(from);
    toCheck_->MoveBeforeInTabOrder(to);
    // New check boxes are unticked, so disabling the controls makes both agree from the start.
    from->Enable(false);
    to->Enable(false);
    fromCheck_->Bind(wxEVT_CHECKBOX, &FilterBoundsUnit::onCheck, this);
    toCheck_->Bind(wxEVT_CHECKBOX, &FilterBoundsUnit::onCheck, this);
    finishLayout();
}

// Tells only whether the bound applies. The control keeps its value while unticked, so a reader
// has to ask for the tick and the value separately.
bool FilterBoundsUnit::fromChecked() const {
    return fromCheck_->GetValue();
}

bool FilterBoundsUnit::toChecked() const {
    return toCheck_->GetValue();
}

// SetValue on a check box sends no wxEVT_CHECKBOX, so onCheck does not run and the control has to
// be enabled or disabled here.
void FilterBoundsUnit::setFromChecked(bool checked) {
    fromCheck_->SetValue(checked);
    fromControl_->Enable(checked);
}

void FilterBoundsUnit::setToChecked(bool checked) {
    toCheck_->SetValue(checked);
    toControl_->Enable(checked);
}

// One handler serves both boxes; the event's source decides which control follows its tick.
void FilterBoundsUnit::onCheck(wxCommandEvent& event) {
    if (event.GetEventObject() == fromCheck_)
        fromControl_->Enable(fromCheck_->GetValue());
    else if (event.GetEventObject() == toCheck_)
        toControl_->Enable(toCheck_->GetValue());
}

// ---------------------------------------------------------------------------------------------

namespace {

// Without wxDP_ALLOWNONE the picker would show, and give, today for a bound left empty.
wxDatePickerCtrl* datePicker(wxWindow* parent) {
    auto* picker =
        new platform::DatePicker(parent, wxID_ANY, wxDefaultDateTime, wxDefaultPosition,
                                 wxDefaultSize, wxDP_DROPDOWN | wxDP_SHOWCENTURY | wxDP_ALLOWNONE);
    // wxWidgets takes an invalid date given at construction as today, so the picker is emptied
    // once more after it exists.
    picker->SetValue(wxDefaultDateTime);
    return picker;
}

} // namespace

FilterDateUnit::FilterDateUnit(wxWindow* parent, int width, int height)
    : FilterBoundsUnit(parent, width, height)
    , from_(datePicker(this))
    , to_(datePicker(this)) {
    // The pickers are made in the initialiser list, after the base, so they are ready to be placed
    // here.
    placeBounds(from_, to_);
}

// An empty picker gives an invalid wxDateTime, whether or not the box is ticked.
wxDateTime FilterDateUnit::dateFrom() const {
    return from_->GetValue();
}

wxDateTime FilterDateUnit::dateTo() const {
    return to_->GetValue();
}

// Leaves the check box alone: for the date to count as a bound, setFromChecked(true) is needed
// too.
void FilterDateUnit::setDateFrom(const wxDateTime& date) {
    from_->SetValue(date);
}

void FilterDateUnit::setDateTo(const wxDateTime& date) {
    to_->SetValue(date);
}

// ---------------------------------------------------------------------------------------------

FilterTimeUnit::FilterTimeUnit(wxWindow* parent, int width, int height)
    : FilterBoundsUnit(parent, width, height)
    , from_(new TimePicker(this, wxID_ANY))
    , to_(new TimePicker(this, wxID_ANY)) {
    placeBounds(from_, to_);
}

wxDateTime FilterTimeUnit::dateFrom() const {
    return from_->value();
}

wxDateTime FilterTimeUnit::dateTo() const {
    return to_->value();
}

// As with the dates, the tick is set separately through setFromChecked.
void FilterTimeUnit::setDateFrom(const wxDateTime& time) {
    from_->setValue(time);
}

void FilterTimeUnit::setDateTo(const wxDateTime& time) {
    to_->setValue(time);
}

// ---------------------------------------------------------------------------------------------

FilterRangeUnit::FilterRangeUnit(wxWindow* parent, int width, int height)
    : FilterBoundsUnit(parent, width, height)
    , from_(new RestrictedTextCtrl(this, wxID_ANY))
    , to_(new RestrictedTextCtrl(this, wxID_ANY)) {
    // SetValidator stores a clone, so each field has a validator of its own and the temporary may
    // go.
    from_->SetValidator(NumberValidator());
    to_->SetValidator(NumberValidator());
    placeBounds(from_, to_);
}

// The text as it stands in the field, unparsed; an empty field gives an empty string.
wxString FilterRangeUnit::fromText() const {
    return from_->GetValue();
}

wxString FilterRangeUnit::toText() const {
    return to_->GetValue();
}

// Both fields must get the same restrictions, because precision() asks the lower field alone and
// setRangeTo relies on its answer.
void FilterRangeUnit::setRestrictions(const NumberRestrictions& restrictions) {
    from_->setRestrictions(restrictions);
    to_->setRestrictions(restrictions);
}

// The decimals are read from the validator at this call, so restrictions belong before the values.
// ChangeValue sends no text event.
void FilterRangeUnit::setRangeFrom(double value) {
    from_->ChangeValue(filterNumberText(value, precision()));
}

void FilterRangeUnit::setRangeTo(double value) {
    to_->ChangeValue(filterNumberText(value, precision()));
}

// Yields 0 decimals when the field has no validator or one of another type.
int FilterRangeUnit::precision() const {
    const auto* validator = dynamic_cast<const NumberValidator*>(from_->GetValidator());
    return validator ? validator->precision() : 0;
}

} // namespace tavelon::ui
