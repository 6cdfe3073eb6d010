#pragma once

// The rows of the property form: a bold label and one typed input control per unit, which
// report the user's changes to the unit (green at the first, valueChanged at every one). Putting
// a text into a row never counts as a change.

#include "ui/core/properties_dialog.h"
#include "ui/widgets/list_choice.h"
#include "ui/widgets/type_ahead.h"

#include <wx/colour.h>
#include <wx/panel.h>

#include <functional>

class wxBoxSizer;
class wxButton;
class wxComboBox;
class wxCommandEvent;
class wxDateEvent;
class wxDatePickerCtrl;
class wxKeyEvent;
class wxStaticText;
class wxTextCtrl;

namespace tavelon::ui {

class Button;
class RestrictedTextCtrl;
class TimePicker;

class PropertiesDialogPanel : public wxPanel {
public:
    // The unit stays the caller's; the panel only reports to it.
    PropertiesDialogPanel(wxWindow* parent, PropertiesDialogUnit& unit);

    // The row's value as text: what getValue of the dialog answers.
    virtual wxString valueAsString() const = 0;
    // Puts a text into the row without counting it as the user's change.
    virtual void setValue(const wxString& text) = 0;
    virtual wxWindow* control() const = 0;
    virtual void setColour(const wxColour& colour) = 0;
    // Whether the row counts as empty for a required field.
    virtual bool isEmpty() const = 0;
    // The row's value; a null variant where the row holds none.
    virtual wxVariant value() const = 0;
    // False when the row holds a text that reads as nothing of its kind (a number or time row),
    // so that no made-up value is taken from it.
    virtual bool readable() const { return true; }
    // Why OK refuses the row's text, told to the user; "" for the generic message.
    virtual wxString refusal() const { return {}; }
    // The text the row shows, to tell whether the user changed anything.
    virtual wxString shownText() const { return valueAsString(); }

    PropertiesDialogUnit& unit() const { return unit_; }
    wxStaticText* label() const { return label_; }
    // The "..." button, or null when the unit had no chooseClicked handler when the row was
    // built.
    wxButton* chooseButton() const { return chooseButton_; }
    // The input control followed by the row's buttons.
    wxBoxSizer* valueArea() const { return valueArea_; }

protected:
    // Puts the input control at the front of the value area.
    void placeControl(wxWindow* control);
    // The user changed the row: green at the first change, valueChanged every time.
    void reportUserChange();

private:
    void onChoose(wxCommandEvent& event);

    wxStaticText* label_;
    PropertiesDialogUnit& unit_;
    wxButton* chooseButton_ = nullptr;
    wxBoxSizer* mainSizer_;
    wxBoxSizer* valueArea_;
};

class PropertiesDialogStringPanel : public PropertiesDialogPanel {
public:
    PropertiesDialogStringPanel(wxWindow* parent, PropertiesDialogUnit& unit);

    wxString valueAsString() const override;
    void setValue(const wxString& text) override;
    wxWindow* control() const override;
    void setColour(const wxColour& colour) override;
    bool isEmpty() const override;
    wxVariant value() const override;
    virtual RestrictedTextCtrl* typedControl() const;

private:
    void onText(wxCommandEvent& event);

    RestrictedTextCtrl* text_;
};

// An integer, float or currency field: the text read with "," or "." as decimal separator,
// whatever the locale.
class PropertiesDialogNumberPanel : public PropertiesDialogStringPanel {
public:
    using PropertiesDialogStringPanel::PropertiesDialogStringPanel;

    // Null for the empty text or one that is no number; otherwise a double.
    wxVariant value() const override;
    bool readable() const override;
    wxString refusal() const override;
};

// A date that may be left out: without one the row is empty and its value null.
class PropertiesDialogDatePanel : public PropertiesDialogPanel {
public:
    PropertiesDialogDatePanel(wxWindow* parent, PropertiesDialogUnit& unit);

    // "dd.mm.yyyy", or "" without a date.
    wxString valueAsString() const override;
    // "dd.mm.yyyy" or "yyyy-mm-dd"; the empty text leaves no date. Any other text changes
    // nothing.
    void setValue(const wxString& text) override;
    wxWindow* control() const override;
    void setColour(const wxColour& colour) override;
    bool isEmpty() const override;
    wxVariant value() const override;
    virtual wxDatePickerCtrl* typedControl() const;
    // The part the date is typed into.
    wxTextCtrl* textPart() const;
    // A date typed that does not exist (31.02.2026) stays as typed and is refused, where the
    // calendar alone would empty the row.
    bool readable() const override;
    wxString refusal() const override;
    wxString shownText() const override;

    // The last colour given; invalid before the first.
    const wxColour& background() const { return background_; }

private:
    void onDateChanged(wxDateEvent& event);
    // The text typed when it names no date; "" otherwise.
    wxString badDate() const;
    // The row's date: the one typed when it names one, else the calendar's.
    wxDateTime date() const;

    wxDatePickerCtrl* picker_;
    wxColour background_;
    // What the user last typed, until the calendar takes a date.
    wxString typed_;
};

// A time of day as "HH:MM:SS"; it starts empty, and an empty or unreadable text gives null.
class PropertiesDialogTimePanel : public PropertiesDialogPanel {
public:
    PropertiesDialogTimePanel(wxWindow* parent, PropertiesDialogUnit& unit);

    wxString valueAsString() const override;
    // A time ("H", "H:M" or "H:M:S"); the empty text empties the row. Any other text changes
    // nothing.
    void setValue(const wxString& text) override;
    wxWindow* control() const override;
    void setColour(const wxColour& colour) override;
    bool isEmpty() const override;
    wxVariant value() const override;
    bool readable() const override;
    virtual TimePicker* typedControl() const;

private:
    void onText(wxCommandEvent& event);

    TimePicker* time_;
};

// A choice among values shown by their labels. Typing selects the first entry whose label
// starts with the characters typed within a second of each other.
class PropertiesDialogListPanel : public PropertiesDialogPanel {
public:
    PropertiesDialogListPanel(wxWindow* parent, PropertiesDialogUnit& unit,
                              TypeAhead::Clock clock = {});

    // The value of the selected entry; "" when none is selected.
    wxString valueAsString() const override;
    // Selects the first entry showing the value's label; a value the row does not know leaves
    // the selection, except the empty text, which clears it.
    void setValue(const wxString& text) override;
    wxWindow* control() const override;
    void setColour(const wxColour& colour) override;
    bool isEmpty() const override;
    wxVariant value() const override;

    // Replaces the entries (labels translated) and leaves none selected.
    void setChoices(const wxArrayString& values, const wxArrayString& labels);
    wxComboBox* comboBox() const { return combo_; }

private:
    void onSelected(wxCommandEvent& event);
    void onChar(wxKeyEvent& event);

    wxComboBox* combo_;
    bool translateLabels_ = true;
    ListChoice choice_;
    TypeAhead typeAhead_;
};

// A path chosen through the browse button; the text itself cannot be edited.
class PropertiesDialogFileNamePanel : public PropertiesDialogPanel {
public:
    // Asks for a file; "" when the user cancelled.
    using FileSelector = std::function<wxString(wxWindow* parent)>;

    PropertiesDialogFileNamePanel(wxWindow* parent, PropertiesDialogUnit& unit);

    wxString valueAsString() const override;
    void setValue(const wxString& text) override;
    wxWindow* control() const override;
    void setColour(const wxColour& colour) override;
    bool isEmpty() const override;
    wxVariant value() const override;

    Button* browseButton() const { return browse_; }
    // The toolkit's file selector unless replaced.
    void setFileSelector(FileSelector selector) { selector_ = std::move(selector); }

private:
    void onBrowse(wxCommandEvent& event);

    wxTextCtrl* text_;
    Button* browse_;
    FileSelector selector_;
};

} // namespace tavelon::ui
