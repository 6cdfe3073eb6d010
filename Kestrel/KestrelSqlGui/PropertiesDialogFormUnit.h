#pragma once

// The properties dialog's window: a form with one panel per unit in a scrolling panel area and
// the OK and "Anuluj" buttons on a bar at the right, and the panels: a bold caption, the value
// control of the unit's kind and, when asked for, a choose button "..".

#include "Kestrel/KestrelBase/ipropertiesdialog.h"
#include "Kestrel/KestrelSqlGui/ASDialogFormUnit.h"
#include "Kestrel/KestrelSqlGui/propertiesdialoglogic.h"
#include "platform/wx/field_note.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/stattext.h>

#include <functional>
#include <string>

class wxDatePickerCtrl;
class wxTextCtrl;
class wxTimePickerCtrl;

namespace tavelon::kestrel {

class IGridAligner;
class TASNumberEdit;
class TASRestrictedStringEdit;
class TASToolbarButton;
class TRestrictedComboBox;

// One unit's panel, 295 (or as wide as its parts need) x 30. The choose button is made when the
// unit's chooseClicked has a handler at the time; its click emits that signal with the unit's name.
class IPropertiesDialogPanel : public wxPanel, public IPropertyField {
public:
    IPropertiesDialogUnit& unit() const { return unit_; }

    std::string caption() const;
    virtual std::string valueAsString() const = 0;
    virtual void setValue(const std::string& text) = 0;
    // The value control, the one enabled and disabled.
    virtual wxWindow* control() const = 0;
    virtual void setColour(TPropertyColour colour);
    TPropertyColour colour() const { return colour_; }

    wxStaticText& captionLabel() const { return *label_; }
    // Null without a choose button.
    wxButton* chooseButton() const { return chooseButton_; }
    // The width that shows the caption and the control whole.
    int neededWidth() const;
    // What the panel's parts need: the caption's width, the room of the control and button, and
    // the control's height.
    int captionWidth() const;
    int valueColumn() const;
    int controlHeight() const;
    // The value column the form's panels share, so that their controls start at one x.
    void setValueColumn(int column) { valueColumn_ = column; }
    // Places the caption, the control and the button in the panel's width.
    void relayout();

    bool enabled() const override;
    std::string text() const override { return std::string(); }
    const TASNumberRestrictions& numberRestrictions() const override;
    int itemIndex() const override { return -1; }
    std::string entry(int) const override { return std::string(); }
    TDateTime dateTime() const override { return TDateTime(); }
    std::string shownText() const override { return valueAsString(); }

protected:
    IPropertiesDialogPanel(wxWindow* parent, IPropertiesDialogUnit& unit);
    // Places the value control once a subclass has made it.
    void placeControl();

private:
    IPropertiesDialogUnit& unit_;
    wxStaticText* label_;
    wxButton* chooseButton_ = nullptr;
    TPropertyColour colour_ = TPropertyColour::Window;
    int valueColumn_ = 0;
};

class IPropertiesDialogStringPanel : public IPropertiesDialogPanel {
public:
    IPropertiesDialogStringPanel(wxWindow* parent, IPropertiesDialogUnit& unit);
    TASRestrictedStringEdit& editor() const { return *editor_; }

    std::string valueAsString() const override;
    void setValue(const std::string& text) override;
    wxWindow* control() const override;
    TPropertyPanelKind kind() const override { return TPropertyPanelKind::String; }
    std::string text() const override { return valueAsString(); }

private:
    TASRestrictedStringEdit* editor_;
};

class IPropertiesDialogNumberPanel : public IPropertiesDialogPanel {
public:
    IPropertiesDialogNumberPanel(wxWindow* parent, IPropertiesDialogUnit& unit);
    TASNumberEdit& editor() const { return *editor_; }

    std::string valueAsString() const override;
    void setValue(const std::string& text) override;
    wxWindow* control() const override;
    TPropertyPanelKind kind() const override { return TPropertyPanelKind::Number; }
    std::string text() const override { return valueAsString(); }
    const TASNumberRestrictions& numberRestrictions() const override;

private:
    TASNumberEdit* editor_;
};

// Dates as the program writes them (DateToStr); a text that reads as no date changes nothing.
// A date typed that does not exist (31.02.2026) stays as typed: leaving the field, or OK, is
// refused with the reason, where the calendar alone would put its last date back.
class IPropertiesDialogDatePanel : public IPropertiesDialogPanel {
public:
    IPropertiesDialogDatePanel(wxWindow* parent, IPropertiesDialogUnit& unit);
    wxDatePickerCtrl& editor() const { return *editor_; }
    // The part the user types the date into.
    wxTextCtrl* textPart() const;

    std::string valueAsString() const override;
    void setValue(const std::string& text) override;
    wxWindow* control() const override;
    TPropertyPanelKind kind() const override { return TPropertyPanelKind::Date; }
    TDateTime dateTime() const override;
    std::string typedDate() const override;
    std::string shownText() const override;

private:
    void setDate(const TDateTime& date);
    void refuseLeaving();

    wxDatePickerCtrl* editor_;
    // What the user last typed, until the calendar takes a date of its own.
    std::string typed_;
};

// Times as the program writes them (TimeToStr); a text that reads as no time changes nothing.
class IPropertiesDialogTimePanel : public IPropertiesDialogPanel {
public:
    IPropertiesDialogTimePanel(wxWindow* parent, IPropertiesDialogUnit& unit);
    wxTimePickerCtrl& editor() const { return *editor_; }

    std::string valueAsString() const override;
    void setValue(const std::string& text) override;
    wxWindow* control() const override;
    TPropertyPanelKind kind() const override { return TPropertyPanelKind::Time; }
    TDateTime dateTime() const override;

private:
    void setTime(const TDateTime& time);

    wxTimePickerCtrl* editor_;
};

// The unit's entries, and "<nowa wartość>" last when its newValueClicked had a handler when
// the panel was made. A value the unit opens with that the list does not hold is shown as it
// is, never emptied. Every change of the combo box's value emits the unit's valueChanged,
// choosing "<nowa wartość>" its newValueClicked first.
class IPropertiesDialogListPanel : public IPropertiesDialogPanel {
public:
    IPropertiesDialogListPanel(wxWindow* parent, IPropertiesDialogUnit& unit);
    TRestrictedComboBox& editor() const { return *editor_; }

    std::string valueAsString() const override;
    // "" clears the selection; another text selects the entry equal to it (letter case
    // ignored), or leaves the selection when there is none.
    void setValue(const std::string& text) override;
    // The entries become these (and the new-value entry); nothing is selected.
    void fill(const TStringList& items);
    wxWindow* control() const override;
    TPropertyPanelKind kind() const override { return TPropertyPanelKind::List; }
    // What the field shows, in the list or not.
    std::string text() const override;
    std::string shownText() const override { return text(); }
    int itemIndex() const override;
    std::string entry(int index) const override;

private:
    void comboChanged();

    TRestrictedComboBox* editor_;
    bool offersNewValue_;
};

// The panel for the unit, by its list flag and type; null for a kind without one.
IPropertiesDialogPanel* createPropertiesPanel(wxWindow* parent, IPropertiesDialogUnit& unit);

wxColour propertyColour(TPropertyColour colour);

// 420 wide, sizeable; the button bar at the right with "&OK" and "&Anuluj"; Enter moves to the
// next field that takes a value (past the choose buttons, which Tab reaches) and, coming round
// to the first panel, closes as OK; Escape closes as Cancel.
// Under the fields a status line tells what a field did with what was typed (cut to its
// length, a pasted text made one line) until the focus goes to another field.
class TPropertiesDialogForm : public TASDialogForm, public platform::FieldForm {
public:
    explicit TPropertiesDialogForm(wxWindow* owner);

    void noteField(wxWindow& field, const std::string& note) override;
    bool checkingValues() const override { return checking_; }
    // The status line's text, "" without a note.
    std::string note() const;

    IGridAligner& panelArea() const { return *panelArea_; }
    TASToolbarButton& okButton() const { return *okButton_; }
    TASToolbarButton& cancelButton() const { return *cancelButton_; }

    // Makes the panel area this many rows high (of 30, or of the fitted panels' height), at most
    // as high as the screen's work area leaves it; the rows scroll beyond.
    void showRows(int rows);
    // Gives every panel the width the widest one needs and the form the room to show it; once
    // more when the form is on screen, where bold captions measure their true width.
    void fitPanels();

    // What Enter does: the focus to the next field (the first after the last); true when that
    // lies in the first panel and the form closes as OK.
    bool focusNextField();
    // The focus to a panel's field, its row scrolled into view.
    void focusField(IPropertiesDialogPanel& panel);

    // Asked before the user closes the form: with OK or a button of another result, whether
    // the values may be taken; with Cancel, Escape or the title bar's close, whether they may
    // be thrown away. False keeps the form open.
    void setCloseChecks(std::function<bool()> accept, std::function<bool()> discard);
    // Ends the modal form with the result when its check lets it.
    void closeChecked(int result);
    // Scrolls the rows so that the panel shows whole.
    void scrollToField(wxWindow& panel);

private:
    void onCharHook(wxKeyEvent& event);
    void fitPanelsNow();

    IGridAligner* panelArea_;
    wxStaticText* status_;
    // The row whose field gave the note shown.
    wxWindow* notedRow_ = nullptr;
    TASToolbarButton* okButton_;
    TASToolbarButton* cancelButton_;
    int rows_ = 0;
    int rowHeight_ = kPropertyRowHeight;
    std::function<bool()> accept_;
    std::function<bool()> discard_;
    // A check is running (its box is up): a second close waits for it.
    bool checking_ = false;
};

} // namespace tavelon::kestrel
