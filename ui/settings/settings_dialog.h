#pragma once

// The settings dialog "Ustawienia programu": the program settings on three pages, each control
// loaded from its key when the dialog opens, every key written when it is closed with OK.

#include "platform/wx/dialog_base.h"
#include "platform/wx/reentry_guard.h"
#include "ui/settings/settings_keys.h"

#include <functional>
#include <memory>

class wxCheckBox;
class wxCheckListBox;
class wxChoice;
class wxTextCtrl;
class wxSizer;
class wxStaticBoxSizer;

namespace tavelon::ui {

class Database;
class HotKeyCtrl;
class TableIni;

class SettingsDialog : public platform::DialogBase {
public:
    using RefreshCallback = void (*)();
    // Hands the state of "show the system print dialog" to the table editors at OK.
    using SysPrintDialogSink = std::function<void(bool)>;

    // The refresh callback may be null: it is then never called. The sink, when given, receives
    // the saved state of "show the system print dialog" after every saved OK.
    SettingsDialog(wxWindow* parent, Database& database, RefreshCallback refresh,
                   SysPrintDialogSink sysPrintDialogSink = {});
    ~SettingsDialog() override;

    class Implementation;
    Implementation& implementation() { return *d_; }

private:
    std::unique_ptr<Implementation> d_;
};

// The dialog's record: the values without a control of their own, the controls, and the
// handlers of its buttons.
class SettingsDialog::Implementation : public wxEvtHandler {
public:
    ~Implementation() override;

    // Writes every key in one transaction and ends the dialog with OK; a failed write keeps
    // the dialog open with nothing saved and the failure shown.
    void okClicked(wxCommandEvent& event);
    // Calls the caller's refresh function, when it gave one.
    void refresh() const;

    // The columns of the asset table whose attribute letters hold the letter, in table order.
    wxArrayString columnsWithAttribute(wxChar letter) const;
    // A labelled check list of the names, marked from the key's stored list.
    wxCheckListBox* addColumnCheckList(wxWindow* page, wxSizer* group, const wxString& label,
                                       const wxArrayString& names, const wxString& stored,
                                       const wxString& name);

    // The five editor buttons. The table editors write at once; the label and collector link
    // editors change only the record, which OK writes.
    void editTablesClicked(wxCommandEvent& event);
    void editDocumentStrategiesClicked(wxCommandEvent& event);
    void editBalanceReportsClicked(wxCommandEvent& event);
    void labelSettingsClicked(wxCommandEvent& event);
    void collectorCommSettingsClicked(wxCommandEvent& event);
    void editLabelLayout();
    void chooseLabelPrinter();

    // The record's settings as the controls now show them.
    ProgramSettings collect() const;

    SettingsDialog* dialog = nullptr;
    Database* database = nullptr;
    RefreshCallback refreshCallback = nullptr;
    SysPrintDialogSink sysPrintDialogSink;
    std::unique_ptr<TableIni> settings;
    // The settings as read when the dialog opened; the label and collector link values without
    // a control are edited here and written from here.
    ProgramSettings values;
    // OK writes once: a failure's message box lets a second OK through.
    platform::ReentryGuard saving;

    wxCheckBox* inventNoIdCheck = nullptr;
    wxChoice* confirmationMethodChoice = nullptr;
    wxCheckBox* sysPrintDialogCheck = nullptr;
    wxCheckBox* sortedLookupsCheck = nullptr;
    wxCheckBox* caseSensitiveFiltersCheck = nullptr;
    wxCheckBox* updateLookupsCheck = nullptr;
    wxCheckBox* checkUpdatesCheck = nullptr;
    wxChoice* labelDeviceChoice = nullptr;
    wxChoice* itemLabelTypeChoice = nullptr;
    wxChoice* placeLabelTypeChoice = nullptr;
    wxChoice* collectorTypeChoice = nullptr;
    wxCheckBox* collectorLeadingZerosCheck = nullptr;
    HotKeyCtrl* scannerPrefixCtrl = nullptr;
    wxTextCtrl* itemCodePrefixText = nullptr;
    wxTextCtrl* placeCodePrefixText = nullptr;
    wxCheckBox* scannerLeadingZerosCheck = nullptr;
    wxChoice* calculationDayChoice = nullptr;
    wxTextCtrl* onceDeprMonthsText = nullptr;
    wxCheckBox* valChangeOnlyAfterCalcCheck = nullptr;
    wxCheckListBox* changeLocDocFieldsList = nullptr;
    wxCheckListBox* changeOtherDocFieldsList = nullptr;
    wxCheckBox* showDocAfterGenCheck = nullptr;
};

} // namespace tavelon::ui
