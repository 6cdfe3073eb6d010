#pragma once

// The filter dialog's panels, one per query column: a choice among lookup values, a list of
// masks, two dates, two times or a number range. The dialog fills them and reads them back
// through FilterPanel (ui/grids/filter.h); only list panels report a change.

#include "ui/core/signals.h"
#include "ui/grids/filter.h"

#include <wx/panel.h>

#include <vector>

class wxBoxSizer;
class wxButton;
class wxCheckBox;
class wxCommandEvent;
class wxDatePickerCtrl;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

namespace tavelon::ui {

class NumberRestrictions;
class RestrictedTextCtrl;
class TimePicker;

class FilterUnit : public wxPanel, public FilterPanel {
public:
    // The panel of width x height with the bold title "Unit" at the top.
    FilterUnit(wxWindow* parent, int width, int height);
    ~FilterUnit() override;

    // The column's display name; the title shows it translated.
    void setId(const wxString& id);
    wxString unitId() const override { return id_; }
    wxStaticText* title() const { return title_; }

    // Handlers get the panel whose choice changed.
    signal_1<FilterUnit*> valueChanged;

protected:
    // Sets the sizer on the panel once a kind has added its controls.
    void finishLayout();
    wxBoxSizer* sizer() const { return sizer_; }

private:
    wxString id_;
    wxStaticText* title_;
    wxBoxSizer* sizer_;
};

// Lookup values, any number of them selected. Each item carries its value; the list shows the
// label, translated while the translate flag is on.
class FilterListUnit : public FilterUnit {
public:
    FilterListUnit(wxWindow* parent, int width, int height);

    FilterPanelKind kind() const override { return FilterPanelKind::List; }
    wxArrayString values() const override;
    wxArrayString allValues() const override;
    void replaceItems(const FilterListItems& items) override;

    bool translate() const { return translate_; }
    void setTranslate(bool translate) { translate_ = translate; }
    // Selects the items at these positions; the others keep their state.
    void selectPositions(const std::vector<std::size_t>& positions);
    wxListBox* list() const { return list_; }

private:
    void onSelect(wxCommandEvent& event);

    bool translate_ = false;
    wxListBox* list_;
};

// Masks: a list with "Add", "Remove" and "Change" under it and the text field at the bottom.
// Where the three buttons do not fit the panel's width, "Change" gets a line of its own.
class FilterStringUnit : public FilterUnit {
public:
    FilterStringUnit(wxWindow* parent, int width, int height);

    FilterPanelKind kind() const override { return FilterPanelKind::String; }
    wxArrayString values() const override;
    // The list becomes these masks, none selected.
    void setMasks(const wxArrayString& masks);

    wxListBox* list() const { return list_; }
    wxTextCtrl* text() const { return text_; }
    wxButton* addButton() const { return add_; }
    wxButton* removeButton() const { return remove_; }
    wxButton* changeButton() const { return change_; }
    // Whether "Change" stands on a line of its own.
    bool changeOnOwnLine() const { return changeOnOwnLine_; }

private:
    void onSelect(wxCommandEvent& event);
    void onAdd(wxCommandEvent& event);
    void onRemove(wxCommandEvent& event);
    void onChange(wxCommandEvent& event);

    wxListBox* list_;
    wxButton* add_;
    wxButton* remove_;
    wxButton* change_;
    wxTextCtrl* text_;
    bool changeOnOwnLine_ = false;
};

// Two bounds, each behind a check box that enables its control: the base of the date, time and
// range kinds.
class FilterBoundsUnit : public FilterUnit {
public:
    bool fromChecked() const override;
    bool toChecked() const override;
    // Ticks or clears the box and enables or disables its control to match.
    void setFromChecked(bool checked);
    void setToChecked(bool checked);

    wxCheckBox* fromCheck() const { return fromCheck_; }
    wxCheckBox* toCheck() const { return toCheck_; }
    wxWindow* fromControl() const { return fromControl_; }
    wxWindow* toControl() const { return toControl_; }

protected:
    FilterBoundsUnit(wxWindow* parent, int width, int height);
    // Lays out "From (inclusive):", the lower control, "To (inclusive):" and the upper one
    // between stretching spaces; the controls start disabled.
    void placeBounds(wxWindow* from, wxWindow* to);

private:
    void onCheck(wxCommandEvent& event);

    wxCheckBox* fromCheck_ = nullptr;
    wxCheckBox* toCheck_ = nullptr;
    wxWindow* fromControl_ = nullptr;
    wxWindow* toControl_ = nullptr;
};

// Two dates; a picker may be left empty.
class FilterDateUnit : public FilterBoundsUnit {
public:
    FilterDateUnit(wxWindow* parent, int width, int height);

    FilterPanelKind kind() const override { return FilterPanelKind::Date; }
    wxDateTime dateFrom() const override;
    wxDateTime dateTo() const override;
    // An unset date empties the picker.
    void setDateFrom(const wxDateTime& date);
    void setDateTo(const wxDateTime& date);

    wxDatePickerCtrl* fromPicker() const { return from_; }
    wxDatePickerCtrl* toPicker() const { return to_; }

private:
    wxDatePickerCtrl* from_;
    wxDatePickerCtrl* to_;
};

// Two times of day.
class FilterTimeUnit : public FilterBoundsUnit {
public:
    FilterTimeUnit(wxWindow* parent, int width, int height);

    FilterPanelKind kind() const override { return FilterPanelKind::Time; }
    wxDateTime dateFrom() const override;
    wxDateTime dateTo() const override;
    // The times of day of these.
    void setDateFrom(const wxDateTime& time);
    void setDateTo(const wxDateTime& time);

    TimePicker* fromPicker() const { return from_; }
    TimePicker* toPicker() const { return to_; }

private:
    TimePicker* from_;
    TimePicker* to_;
};

// Two numbers in restricted fields.
class FilterRangeUnit : public FilterBoundsUnit {
public:
    FilterRangeUnit(wxWindow* parent, int width, int height);

    FilterPanelKind kind() const override { return FilterPanelKind::Range; }
    wxString fromText() const override;
    wxString toText() const override;
    // Both fields check their texts against these.
    void setRestrictions(const NumberRestrictions& restrictions);
    // The number with the fields' decimals.
    void setRangeFrom(double value);
    void setRangeTo(double value);

    RestrictedTextCtrl* fromField() const { return from_; }
    RestrictedTextCtrl* toField() const { return to_; }

private:
    int precision() const;

    RestrictedTextCtrl* from_;
    RestrictedTextCtrl* to_;
};

} // namespace tavelon::ui
