#pragma once

// The filter dialog's input panels, one per query column: a list of text patterns, a number
// range, a date range, a time range or a choice among lookup values. A panel knows its column
// only by the unit name; only the lookup-value panel reports changes (valueChanged).

#include "Kestrel/KestrelBase/ilink.h"
#include "Kestrel/KestrelSqlGui/filterdialoglogic.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <string>
#include <vector>

class wxDatePickerCtrl;
class wxTimePickerCtrl;

namespace tavelon::kestrel {

class TASNumberEdit;

class IFilterUnit : public wxPanel, public IFilterPanelReading {
public:
    std::string unitName() const override { return unitName_; }
    // Also the caption.
    void setUnitName(const std::string& name);
    wxStaticText& captionLabel() const { return *label_; }

    signal valueChanged;

protected:
    // W x H, with the bold caption "Unit" at the top.
    IFilterUnit(wxWindow* parent, int width, int height);
    int captionHeight() const;
    // Makes the panel wider, its caption too, for controls that need more than it was given.
    void widen(int width);

private:
    std::string unitName_;
    wxStaticText* label_;
};

// Text patterns: a list with "Dodaj", "Usuń", "Zmień" and an edit line under it.
class IFilterStringUnit : public IFilterUnit {
public:
    IFilterStringUnit(wxWindow* parent, int width, int height);

    TFilterPanelKind kind() const override { return TFilterPanelKind::String; }
    std::vector<std::string> entries() const override;
    void setEntries(const std::vector<std::string>& entries);

    wxListBox& list() const { return *list_; }
    wxButton& addButton() const { return *add_; }
    wxButton& removeButton() const { return *remove_; }
    wxButton& changeButton() const { return *change_; }
    wxTextCtrl& edit() const { return *edit_; }

    // What the list and the buttons do when clicked.
    void listClicked();
    void addClicked();
    void removeClicked();
    void changeClicked();

private:
    wxListBox* list_;
    wxButton* add_;
    wxButton* remove_;
    wxButton* change_;
    wxTextCtrl* edit_;
};

// From and to bounds, each behind a check box that enables its number edit.
class IFilterRangeUnit : public IFilterUnit {
public:
    IFilterRangeUnit(wxWindow* parent, int width, int height);

    TFilterPanelKind kind() const override { return TFilterPanelKind::Range; }
    bool fromChecked() const override;
    bool toChecked() const override;
    std::string fromText() const override;
    std::string toText() const override;
    const TASNumberRestrictions& restrictions() const override;

    // Ticks or clears the box and enables or disables its edit; the edit keeps its text.
    void setFromChecked(bool checked);
    void setToChecked(bool checked);
    wxCheckBox& fromCheck() const { return *fromCheck_; }
    wxCheckBox& toCheck() const { return *toCheck_; }
    TASNumberEdit& fromEdit() const { return *fromEdit_; }
    TASNumberEdit& toEdit() const { return *toEdit_; }

private:
    wxCheckBox* fromCheck_;
    TASNumberEdit* fromEdit_;
    wxCheckBox* toCheck_;
    TASNumberEdit* toEdit_;
};

// From and to dates, each behind a check box that enables its picker.
class IFilterDateUnit : public IFilterUnit {
public:
    IFilterDateUnit(wxWindow* parent, int width, int height);

    TFilterPanelKind kind() const override { return TFilterPanelKind::Date; }
    bool fromChecked() const override;
    bool toChecked() const override;
    TDateTime dateFrom() const override { return pickerValue(fromPicker_); }
    TDateTime dateTo() const override { return pickerValue(toPicker_); }

    void setFromChecked(bool checked);
    void setToChecked(bool checked);
    // A value that is not valid leaves the picker as it is.
    void setDateFrom(const TDateTime& value) { setPickerValue(fromPicker_, value); }
    void setDateTo(const TDateTime& value) { setPickerValue(toPicker_, value); }
    wxCheckBox& fromCheck() const { return *fromCheck_; }
    wxCheckBox& toCheck() const { return *toCheck_; }
    wxWindow& fromPicker() const { return *fromPicker_; }
    wxWindow& toPicker() const { return *toPicker_; }

protected:
    // Time pickers and their captions instead of dates.
    IFilterDateUnit(wxWindow* parent, int width, int height, bool times);

private:
    void build(bool times);
    TDateTime pickerValue(wxWindow* picker) const;
    void setPickerValue(wxWindow* picker, const TDateTime& value);

    wxCheckBox* fromCheck_ = nullptr;
    wxWindow* fromPicker_ = nullptr;
    wxCheckBox* toCheck_ = nullptr;
    wxWindow* toPicker_ = nullptr;
};

class IFilterTimeUnit : public IFilterDateUnit {
public:
    IFilterTimeUnit(wxWindow* parent, int width, int height);
    TFilterPanelKind kind() const override { return TFilterPanelKind::Time; }
};

// Lookup values, any number of them selected; every click in the list emits valueChanged.
class IFilterListUnit : public IFilterUnit {
public:
    IFilterListUnit(wxWindow* parent, int width, int height);

    TFilterPanelKind kind() const override { return TFilterPanelKind::List; }
    // The selected entries, in list order.
    std::vector<std::string> entries() const override;

    std::vector<std::string> allEntries() const;
    // The entries become these; nothing is selected.
    void setEntries(const std::vector<std::string>& entries);
    bool isSelected(int index) const;
    void select(int index);
    wxListBox& list() const { return *list_; }

    // A click in the list.
    void listClicked();

private:
    wxListBox* list_;
};

} // namespace tavelon::kestrel
