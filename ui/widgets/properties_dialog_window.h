#pragma once

// The property form as a window: one row per unit in a scrolled area, OK and Cancel at the
// right. Required rows are cyan, rows the user changed green, disabled rows grey. OK stays in
// the form while a required row is empty or a row holds a value its entry refuses. Under the
// rows a status line tells what an entry did with what was typed (cut to its length, a pasted
// text made one line) until the focus goes to another row.

#include "platform/wx/dialog_base.h"
#include "platform/wx/field_note.h"
#include "ui/core/properties_dialog.h"

#include <string>
#include <vector>

class wxBoxSizer;
class wxCommandEvent;
class wxScrolledWindow;
class wxStaticText;

namespace tavelon::ui {

class Button;
class PropertiesDialogPanel;

class PropertiesDialogWindow : public platform::DialogBase,
                               public PropertiesDialog,
                               public platform::FieldForm {
public:
    explicit PropertiesDialogWindow(wxWindow* parent);
    ~PropertiesDialogWindow() override;

    void noteField(wxWindow& field, const std::string& note) override;
    bool checkingValues() const override { return checking_; }
    // The status line's text, "" without a note.
    wxString note() const;

    // Replaces the units by copies of the given ones.
    void setUnits(const std::vector<PropertiesDialogUnit>& units);

    void setTitle(const wxString& title) override;
    bool execute() override;
    bool created() const override;
    // While the rows exist the row's current value, otherwise the unit's stored one.
    wxVariant value(const wxString& name) const;
    wxString getValue(const wxString& name) const override;
    void setValue(const wxString& name, const wxString& text) override;
    bool isEnabled(const wxString& name) const override;
    void setEnabled(const wxString& name, bool enabled) override;
    void setRequired(const wxString& name, bool required) override;
    void SetValues(const wxString& name, const wxArrayString& values,
                   const wxArrayString& labels) override;
    void destroy() override;

    // The rows while execute() runs, in unit order; empty otherwise.
    const std::vector<PropertiesDialogPanel*>& panels() const { return panels_; }
    // The row of the named unit while the rows exist, else null.
    PropertiesDialogPanel* panelOf(const wxString& name) const;
    wxScrolledWindow* scrolledWindow() const { return scrolled_; }
    Button* okButton() const { return ok_; }
    Button* cancelButton() const { return cancel_; }

private:
    void buildRows();
    void removeRows();
    // The OK check: true when every row passed and gave its value to its unit.
    bool takeValues();
    void focusRow(PropertiesDialogPanel& panel);
    // What every row shows, in row order.
    std::vector<wxString> shownTexts() const;
    void onCancel(wxCommandEvent& event);
    void onOk(wxCommandEvent& event);
    // Enter in a row's entry: the next row that takes a value (past the "..." buttons, which
    // Tab reaches), and after the last one OK.
    void onCharHook(wxKeyEvent& event);
    // The row of a row operation, or null (logged) when the name has none or the form is not
    // open.
    PropertiesDialogPanel* rowFor(const wxString& name, const char* operation) const;

    bool created_ = false;
    // What the rows showed once the form was built, and whether the question is up.
    std::vector<wxString> opened_;
    bool asking_ = false;
    bool checking_ = false;
    wxStaticText* status_;
    // The row whose entry gave the note shown.
    const PropertiesDialogPanel* notedRow_ = nullptr;
    wxScrolledWindow* scrolled_;
    wxBoxSizer* rows_;
    wxBoxSizer* buttons_;
    Button* ok_;
    Button* cancel_;
    std::vector<PropertiesDialogPanel*> panels_;
};

// Makes PropertiesDialogWindow; the library installs one for its life.
class PropertiesDialogWindowFactory : public PropertiesDialog::Factory {
public:
    PropertiesDialog* create(wxWindow* parent) override;
};

// The library's start makes the property form the table updaters' standard one; its stop
// leaves them none.
void installLibraryPropertiesForm();
void removeLibraryPropertiesForm();

} // namespace tavelon::ui
