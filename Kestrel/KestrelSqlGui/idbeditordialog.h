#pragma once

// The framework's generic record browser: a component that shows one described table in a
// window built afresh each time it is shown (TDbEditorForm), switches the window's functions on
// and off, opens the table's history in a second browser, registers its functions as protected
// objects and announces what happens through four signals.

#include "Kestrel/KestrelBase/ASDialog.h"
#include "Kestrel/KestrelBase/ilink.h"
#include "Kestrel/KestrelSqlGui/DbEditorFormUnit.h"
#include "Kestrel/KestrelSqlGui/dbeditorlogic.h"

#include <string>

namespace tavelon::kestrel {

class ITableDefinition;
class TDataSource;
class TmQuery;

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

class IDbEditorDialog : public TASDialog {
public:
    IDbEditorDialog(TComponent* owner, TReportDialogSql reportDialogSql,
                    TReportDialogHtml reportDialogHtml, TExportImportDialog exportImportDialog,
                    ITableDefinition* tableDef);
    ~IDbEditorDialog() override;

    TASDbEditorFuncs Functions = kAllDbEditorFuncs;
    std::string Caption;
    bool Resizable = false;
    TWindowState WindowState = wsNormal;
    std::string AdditionalFilter;
    int Width = 700;
    int Height = 500;

    // Builds the window and shows it without waiting.
    void Open();
    // Builds the window and shows it modally; the window is freed before it returns.
    void Execute();
    // Ends the window, whichever way it was shown.
    void Close();
    void refresh();
    // After a command on the window's rows (its windows and boxes closed): the keyboard back
    // in the grid on its current row, that row highlighted, once the toolkit has given the
    // window back; nothing without a form.
    void keysToCurrentRow();
    void setCaptionSuffix(const std::string& suffix);

    virtual TDataSource* dataSource();
    virtual TmQuery* query();
    virtual ISqlProducer* sqlProducer();
    virtual ITableUpdater* tableUpdater();
    virtual IViewPanel* viewPanel();
    virtual int producerState();
    IDbGrid* dbGrid();
    TDbEditorForm* form();
    IDbEditorDialog* historyDialog();
    // Whether a window exists now.
    bool hasForm() const { return form_ != nullptr; }
    ITableDefinition* tableDefinition() const { return tableDef_; }
    const std::string& registeredName() const { return registeredName_; }

    void registerInAccessManager(const std::string& name);
    void applyAccess();

    // Pass of the history window's key filter; fromView true after a saved view was loaded.
    void applyHistoryKeyFilter(bool fromView);

    static void setPageHeaderAddOn(const std::string& text);
    static const std::string& pageHeaderAddOn();
    static void setShowSysPrintDialog(bool show);
    static bool showSysPrintDialog();

    signal AfterFormCreate;
    signal dataRefreshed;
    signal historyDialogPrepared;
    signal deleteRecordRequested;

private:
    void CreateForm();
    void freeForm(TDbEditorForm* form);
    void showHistory();
    void emitSignal(signal& which, const char* name);

    // Handlers.
    void historyFormCreated();
    void viewLoaded(std::string table);
    void producerStateChanged();
    void producerConnected();
    void formDeleteRequested();

    ITableDefinition* tableDef_;
    IDbEditorDialog* history_ = nullptr;
    TDbEditorForm* form_ = nullptr;
    bool modal_ = false;
    bool closedWhileModal_ = false;
    bool connectedToViews_ = false;
    bool connectedToAccess_ = false;
    std::string registeredName_;
    TDbEditorPlan plan_;
    TReportDialogSql reportDialogSql_;
    TReportDialogHtml reportDialogHtml_;
    TExportImportDialog exportImportDialog_;
};

} // namespace tavelon::kestrel
