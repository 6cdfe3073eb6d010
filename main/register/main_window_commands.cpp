// The main window's and the history window's button handlers and the two functions the dialog
// library calls back. What the commands decide lives in item_commands and attachments; these
// hand them the windows' queries and apply what comes back.

#include "Kestrel/KestrelBase/ASUserManager.h"
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/ifileutils.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "Kestrel/KestrelSqlGui/idbeditordialog.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "main/register/MainModuleUnit.h"
#include "main/register/accounting_dialog_hook.h"
#include "main/register/attachments.h"
#include "main/register/dialog_library.h"
#include "main/register/help_command.h"
#include "main/register/item_commands.h"

#include <wx/string.h>
#include <wx/utils.h>

namespace tavelon::assets {

using kestrel::IDbEditorDialog;
using kestrel::TObject;

namespace {

// The filter conditions of a record window's view; "" without a window.
std::string viewConditions(IDbEditorDialog* window) {
    // A window object can exist without its form, so hasForm is asked before the producer. When
    // the result is empty, viewQuery leaves the WHERE out and the query covers the whole table.
    kestrel::ISqlProducer* producer = window && window->hasForm() ? window->sqlProducer() : nullptr;
    return producer ? producer->generateWhereParams() : std::string();
}

// The window's query while it is shown, else null.
kestrel::TmQuery* windowQuery(IDbEditorDialog* window) {
    // selectCurrentItem and runLabelsCommand answer a null query with their message for an empty
    // table, so handlers can pass the result on untested.
    return window && window->hasForm() ? window->query() : nullptr;
}

} // namespace

void TMainModule::AddButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::AddButtonClick()");
    // The struct holds references to the module's own pointers, so an operation made during this
    // click stays in the module after kept is gone.
    KeptAddingOperations kept{NewItemOp, ExistingItemOp, BorrowOp, TakeOp};
    runAddCommand(DialogLibrary, this, kept, *Settings);
}

void TMainModule::EditButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::EditButtonClick()");
    // Stores the id that the edit command works on, so it must come first. On failure the user has
    // already been told why.
    if (!selectCurrentItem())
        return;
    runEditCommand(DialogLibrary, this);
}

void TMainModule::StocktakesButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::StocktakesButtonClick()");
    SpisyDb->Execute();
}

void TMainModule::DocumentButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::DocumentButtonClick()");
    runDocumentCommand(DialogLibrary, *TavelonDef, windowQuery(TavelonDb),
                       viewConditions(TavelonDb));
}

void TMainModule::AttachmentsButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::AttachmentsButtonClick()");
    runAttachmentsCommand(windowQuery(TavelonDb), UserManager ? UserManager->UserName() : "",
                          UserManager ? UserManager->UserPassword() : "", programFolder());
}

void TMainModule::AccountingButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::AccountingButtonClick()");
    // Without an accounting dialog the click leaves only a log entry.
    if (CalcsDialog)
        CalcsDialog->showModal();
    else
        KESTREL_LOG("No accounting dialog in this program");
}

void TMainModule::LabelsButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::LabelsButtonClick()");
    runLabelsCommand(DialogLibrary, windowQuery(TavelonDb));
}

void TMainModule::CommunicationButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::CommunicationButtonClick()");
    const kestrel::TmQuery* query = windowQuery(TavelonDb);
    // The dialog opens even when the window is not shown, then with an empty query text. The
    // qualified name picks the free function, because inside the class the plain name would find
    // the member of the same name.
    runCommunicationCommand(DialogLibrary, *Settings, query ? query->SQL() : std::string(),
                            &assets::refreshMainWindow, &showStocktakeDifferences);
}

void TMainModule::UsersButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::UsersButtonClick()");
    DialogLibrary.user_manager_dialog();
}

void TMainModule::RightsButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::RightsButtonClick()");
    DialogLibrary.access_manager_dialog();
}

void TMainModule::SettingsButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::SettingsButtonClick()");
    const std::optional<ReappliedSettings> saved =
        runSettingsCommand(DialogLibrary, *Settings, &assets::refreshMainWindow);
    // No value means the dialog did not report OK, so the running program keeps its present
    // settings.
    if (!saved)
        return;
    // The first setting is static and shared by the editor dialogs; the second belongs to this one
    // table definition.
    IDbEditorDialog::setShowSysPrintDialog(saved->sysPrintDialog);
    TavelonDef->setSortedLookups(saved->sortedLookups);
}

void TMainModule::HelpButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::HelpButtonClick()");
    openManual(kestrel::programFolder());
}

void TMainModule::AboutButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::AboutButtonClick()");
    DialogLibrary.show_about_dialog();
}

void TMainModule::HistoryDocumentButtonClick(TObject*) {
    KESTREL_LOG("TMainModule::HistoryDocumentButtonClick()");
    IDbEditorDialog* history = TavelonDb->historyDialog();
    kestrel::IDatabase* database = kestrel::IDatabase::global();
    // The year condition is written in the database's own dialect, so without a unifier the query
    // cannot be built and the click does nothing.
    if (!database || !database->sqlUnifier())
        return;
    runHistoryDocumentCommand(DialogLibrary, windowQuery(history), viewConditions(history),
                              *database->sqlUnifier());
}

bool TMainModule::selectCurrentItem() {
    KESTREL_LOG("TMainModule::selectCurrentItem()");
    // The qualifier is needed here, since the plain name would find this member function instead
    // of the free one.
    const std::optional<std::string> id = assets::selectCurrentItem(windowQuery(TavelonDb));
    if (!id)
        return false;
    // Reached only on success; a refused selection leaves the former id in place.
    CurrentItemId = *id;
    return true;
}

// The dialog library is given a plain function pointer that carries no object, so the call finds
// its way through the global MainModule and does nothing while that is null.
void refreshMainWindow() {
    if (MainModule)
        MainModule->refreshMainWindow();
}

// Also a plain callback for the library. A null name is replaced by an empty text, so the report
// is never handed a null pointer.
void showStocktakeDifferences(const char* stocktakeName) {
    if (MainModule)
        MainModule->showDifferencesReport(stocktakeName ? stocktakeName : "");
}

} // namespace tavelon::assets
