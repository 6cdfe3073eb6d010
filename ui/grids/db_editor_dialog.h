#pragma once

// The library's browser and editor of one table: its rows through its own producer in a grid
// window, a vertical toolbar with the tools its functions mask allows (add, edit and delete
// through its row updater, filters, export and import, print, the table's history in a second
// editor), the saved views below the grid, a refresh button, the server's date and three
// lamps showing the state of the query. Its rules live in db_editor.h.

#include "platform/wx/dialog_base.h"
#include "ui/core/hidden_implementation.h"
#include "ui/core/query.h"
#include "ui/core/signals.h"

#include <wx/bitmap.h>

#include <memory>
#include <set>
#include <vector>

class wxBoxSizer;
class wxStaticText;

namespace tavelon::ui {

class Button;
class DbGridWindow;
class Led;
class SqlProducer;
class TableDefinition;
class TableUpdater;
class ToolBar;
class UserManager;
class ViewPanel;

class DbEditorDialog : public platform::DialogBase {
public:
    // Makes the history editor of an editor, in place of a plain one.
    class HistoryDialogCreator {
    public:
        virtual ~HistoryDialogCreator() = default;
        // Null leaves the editor without a history editor.
        virtual DbEditorDialog* create(DbEditorDialog* parent, TableDefinition* history) = 0;
    };

    struct CustomButton {
        int id = 0;
        wxBitmap bitmap;
        // Untranslated.
        wxString caption;
        wxString tooltip;
    };

    // The definition is the caller's and must outlive the editor. No query runs yet.
    DbEditorDialog(wxWindow* parent, TableDefinition& tableDef,
                   std::unique_ptr<HistoryDialogCreator> creator = nullptr);
    ~DbEditorDialog() override;

    DbEditorDialog(const DbEditorDialog&) = delete;
    DbEditorDialog& operator=(const DbEditorDialog&) = delete;

    // Builds the controls, runs the query and shows the editor modally; the modal result.
    int execute();
    // The same without a modal loop.
    void open();
    // Ends the modal loop with wxID_OK, or hides a modeless editor.
    void close();
    // Rebuilds the toolbar and applies the functions mask; runs the query.
    void updateControls();

    // Take effect at the next open or execute.
    void setFunctions(unsigned functions) { functions_ = functions; }
    unsigned functions() const { return functions_; }
    void setCaption(const wxString& caption) { caption_ = caption; }
    const wxString& caption() const { return caption_; }
    // Appended to the current title at once, after a blank.
    void setCaptionSuffix(const wxString& suffix);
    void addCustomButton(int id, const wxBitmap& bitmap, const wxString& caption,
                         const wxString& tooltip);
    void clearCustomButtons() { customButtons_.clear(); }

    SqlProducer* sqlProducer() const { return producer_.get(); }
    TableUpdater* tableUpdater() const { return updater_.get(); }
    ViewPanel* viewPanel() const { return viewPanel_; }
    DbEditorDialog* historyDialog() const { return historyDialog_; }
    DbGridWindow* GetDbGridWindow() const { return gridWindow_; }
    TableDefinition& tableDef() const { return tableDef_; }
    // A copy of the producer's result.
    Query query() const;
    int selectedRow() const;
    const std::set<int>& selectedRows() const;
    // 0 idle, 1 running, 2 running with a further run waiting.
    unsigned state() const;
    void refresh();

    // The parts, for tests.
    ToolBar* toolBar() const { return toolBar_; }
    Button* refreshButton() const { return refreshButton_; }
    Led* greenLed() const { return greenLed_; }
    Led* redLed() const { return redLed_; }
    Led* yellowLed() const { return yellowLed_; }
    wxStaticText* todayText() const { return todayText_; }

    void btnAddClick(wxCommandEvent& event);
    void btnDeleteClick(wxCommandEvent& event);
    void btnEditClick(wxCommandEvent& event);
    void btnFilterClick(wxCommandEvent& event);
    void btnImpExpClick(wxCommandEvent& event);
    void btnHistoryClick(wxCommandEvent& event);
    void refreshButtonClick(wxCommandEvent& event);
    void onGainFocus(wxFocusEvent& event);
    void onClose(wxCloseEvent& event);

    void sqlProducerChangeState();
    void sqlProducerBeforeUpdate();
    void sqlProducerUpdated();

    // Printouts (db_editor_printout_window.cpp): the list shown, or the record of the details view,
    // in a report window. Both class-wide settings hold for every editor of the process.
    void btnPrintClick(wxCommandEvent& event);
    // Appended, without a separator, to the page header of every printout.
    static void setPageHeaderAddOn(const wxString& text);
    static const wxString& pageHeaderAddOn();
    // Whether the printouts' Print button asks through the print dialog first; true until set.
    static void setShowSysPrintDialog(bool show);
    static bool showSysPrintDialog();

    // Access rights (db_editor_rights_window.cpp). Registers the editor's object under "Dialogs"
    // and one object per function the flags and the table give it.
    static void registerInUserManager(UserManager* manager, const wxString& objectName,
                                      unsigned flags, const TableDefinition& table);
    // With a name the protected tools follow the logged-in user's rights, failing closed, and
    // a login while shown applies them again; without one every tool stays on.
    void setUserManagerObjectName(const wxString& name);
    wxString userManagerObjectName() const;
    // Enables each protected tool by the right and the editor's own rule.
    virtual void applyAccessSettings();
    virtual void userLoggedIn(const wxString& login);
    // Whether the rights let the tool of that id work; always without an object name.
    bool toolAllowed(int id) const;

    // Once per open or execute, after the toolbar is built, before the first query.
    signal controlsCreated;
    // After the history editor's functions are set, before it is shown.
    signal historyDialogPrepared;
    // Before the operation; a handler clears the flag to stop it.
    signal_1<bool&> addRecordRequested;
    signal_1<bool&> editRecordRequested;
    signal_1<bool&> deleteRecordRequested;

private:
    // Edit and Delete: the records selected, asked for, changed through the updater.
    void changeSelectedRecords(int kind, const signal_1<bool&>& request, const wxString& problem);
    // Edit and Delete are enabled only while the rows shown are rows of the table.
    void enableRecordTools();
    // Widens the dialog to its content when it is narrower; the height stays the caller's.
    void fitToContent() override;
    // The result of an updater run: the query runs again after a change.
    void updaterDone(int result, const wxString& problem);

    TableDefinition& tableDef_;
    DbEditorDialog* historyDialog_ = nullptr;
    unsigned functions_;
    wxString caption_;
    ToolBar* toolBar_ = nullptr;
    std::vector<CustomButton> customButtons_;
    Button* refreshButton_ = nullptr;
    DbGridWindow* gridWindow_ = nullptr;
    ViewPanel* viewPanel_ = nullptr;
    Led* greenLed_ = nullptr;
    Led* redLed_ = nullptr;
    Led* yellowLed_ = nullptr;
    wxStaticText* todayText_ = nullptr;
    wxBoxSizer* mainBox_ = nullptr;
    wxBoxSizer* bottomRow_ = nullptr;
    std::unique_ptr<SqlProducer> producer_;
    std::unique_ptr<TableUpdater> updater_;
    // The rights' state (db_editor_rights_window.cpp); made by setUserManagerObjectName.
    class Access;
    HiddenImplementation<DbEditorDialog, Access> access_;

    wxDECLARE_EVENT_TABLE();
};

} // namespace tavelon::ui
