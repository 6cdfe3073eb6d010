// The stocktakes and committees windows: their form and updater handlers and their buttons.

#include "Kestrel/KestrelBase/ASCollection.h"
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "Kestrel/KestrelBase/itableupdater.h"
#include "Kestrel/KestrelSqlGui/idbeditordialog.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "Kestrel/KestrelSqlGui/iviewmanager.h"
#include "main/register/MainModuleUnit.h"
#include "main/register/dialog_library.h"
#include "main/register/operation_transaction.h"
#include "main/register/stocktake_rules.h"
#include "platform/prompter.h"

#include <optional>

namespace tavelon::assets {

using namespace tavelon::kestrel;

namespace {

void plainMessage(const std::string& text) {
    platform::Prompter::current().message(platform::MessageKind::Information, "", text);
}

// A field of the window's current row as text; nothing when the view lacks the column, "" when
// the window has no rows.
std::optional<std::string> currentText(IDbEditorDialog& window, const std::string& column) {
    TmQuery* query = window.query();
    const TField* field = query->FindField(column);
    if (!field)
        return std::nullopt;
    // A null field reads as "" just like a window without rows, so callers can tell only a missing
    // column apart. showInventorySheet relies on this: a null end date arrives as "" and means an
    // open stocktake.
    if (query->IsEmpty() || field->IsNull())
        return std::string();
    return field->AsString();
}

// The window's filter conditions, read after the stocktake's view was loaded into it.
std::string mainWindowFilter(IDbEditorDialog& mainWindow) {
    // Without a form the producer is not asked, and the reports get "" as their filter.
    return mainWindow.hasForm() ? mainWindow.sqlProducer()->generateWhereParams() : std::string();
}

} // namespace

void TMainModule::SpisyFormCreated() {
    ITableUpdater* updater = SpisyDb->tableUpdater();
    KESTREL_ASSERT(updater != nullptr);
    updater->beforeModify.connect(this, &TMainModule::SpisyBeforeModify);
    updater->updateCompleted.connect(this, &TMainModule::SpisyUpdateCompleted);
    // A new stocktake is stored open.
    updater->setColumnModifyType("Data zakończenia", mtNone);
    updater->setColumnModifyType("Czas zakończenia", mtNone);
}

// The handler answers through result. 0 on entry means nothing has been decided yet; it leaves 1
// when it has done the deletion itself and 2 when the deletion failed. Inserts pass through with
// result untouched.
void TMainModule::SpisyBeforeModify(int& result) {
    ITableUpdater* updater = SpisyDb->tableUpdater();
    if (updater->UpdateKind == ukInsert) {
        TTableUpdaterUnit* u = findByAlias(updater->Columns(), "Nazwa");
        KESTREL_ASSERT(u != nullptr);
        // The view is saved once the row is stored (SpisyUpdateCompleted): a name that cannot be
        // inserted must not overwrite the view of the stocktake that already has it.
        return;
    }
    // A result already set by someone else is respected: nothing is deleted then.
    if (updater->UpdateKind != ukDelete || result != 0)
        return;

    // The committees and the stocktake go together or not at all; the updater itself is then
    // stopped, having nothing left to do.
    const std::string name = currentText(*SpisyDb, "Nazwa").value_or(std::string());
    IDatabase* database = IDatabase::global();
    // The conditions are tried in order, so the deletion is not attempted without a database or
    // while another transaction is open; both count as a failed deletion. The name comes from the
    // window's current row, the where clause from the updater's key.
    const bool deleted =
        database && !database->InTransaction() &&
        deleteStocktakeWithCommittees(*database, name, updater->KeyWhereClause(false));
    if (!deleted) {
        KESTREL_LOG("Stocktake " + name + " not deleted");
        result = 2;
        return;
    }
    result = 1;
    // The row was removed without the updater, so the window has to be told to read its rows
    // again.
    SpisyDb->refresh();
}

void TMainModule::SpisyUpdateCompleted() {
    ITableUpdater* updater = SpisyDb->tableUpdater();
    if (updater->UpdateKind != ukInsert)
        return;
    // The name goes through stocktakeViewName here and in activateStocktakeView alike; both must
    // keep using it, or the view saved now would not be found later. It is stored under the main
    // table, not the stocktakes' own.
    const std::string view = stocktakeViewName(updater->columnValueAsString("Nazwa"));
    if (IViewManager* views = ViewManager.target())
        views->saveView(TavelonDef->tableName(), view);
    else
        KESTREL_LOG("No view manager: view " + view + " not saved");
}

void TMainModule::SpisyDeleteRequested() {
    // The committees are deleted with the stocktake's row, in its transaction
    // (SpisyBeforeModify); the stocktake's view stays.
    KESTREL_LOG("TMainModule::SpisyDeleteRequested()");
}

void TMainModule::KomisjeFormCreated() {
    ITableUpdater* updater = KomisjeDb->tableUpdater();
    TTableUpdaterUnit* u = findByAlias(updater->Columns(), "Nazwa Spisu");
    KESTREL_ASSERT(u != nullptr);
    // A new committee belongs to the stocktake that is current in the other window. Its name is
    // put into both the value and the key value, with the key data source switched off.
    const std::string stocktake = currentText(*SpisyDb, "Nazwa").value_or(std::string());
    u->ModifyType = mtDirectValue;
    u->UseKeyDataSource = false;
    u->Value().setString(stocktake);
    u->KeyValue().setString(stocktake);
}

void TMainModule::CommitteesButtonClick(TObject*) {
    // Until the view's worker has brought the stocktakes there is no current one to follow: a
    // click that quick does nothing.
    if (!SpisyDb->dataSource()->DataSet())
        return;
    // Name and end date come from a separate query for the current row, not from the view's
    // columns, so the checks for a missing column made elsewhere through currentText are not
    // needed here.
    std::unique_ptr<TmQuery> row = SpisyDef->openCurrentRow(SpisyDb->query());
    if (!row)
        return;
    const std::string name = row->FieldByName("Nazwa").AsString();
    // An end date is what marks a stocktake as closed; a null one means it is still open.
    const bool closed = !row->FieldByName("Data zakończenia").IsNull();
    row.reset();

    KomisjeDb->Caption = "Komisje - " + name;
    KomisjeDb->AdditionalFilter = committeesFilter(name);
    // Set on every click, both ways: the window is shared by every stocktake.
    constexpr TASDbEditorFuncs changes =
        funcBit(dfAddingRecords) | funcBit(dfDeletingRecords) | funcBit(dfEditingRecords);
    // Only the three change bits are touched. If together they were 7, Functions of 15 would
    // become 8 for a closed stocktake, and 8 would become 15 again for an open one.
    KomisjeDb->Functions = static_cast<TASDbEditorFuncs>(closed ? (KomisjeDb->Functions & ~changes)
                                                                : (KomisjeDb->Functions | changes));
    // Caption, filter and functions must all be set by now, since the window opens with them.
    KomisjeDb->Execute();
}

void TMainModule::ActivateButtonClick(TObject*) {
    std::unique_ptr<TmQuery> row = SpisyDef->openCurrentRow(SpisyDb->query());
    if (!row)
        return;
    const std::string name = row->FieldByName("Nazwa").AsString();
    // The name is already copied, so the row's query can be closed before the view is loaded.
    row.reset();
    activateStocktakeView(name);
    SpisyDb->Close();
}

void TMainModule::FinishButtonClick(TObject*) {
    std::unique_ptr<TmQuery> row = SpisyDef->openCurrentRow(SpisyDb->query());
    if (!row)
        return;
    const bool closed = !row->FieldByName("Data zakończenia").IsNull();
    row.reset();
    if (closed) {
        showInfoBox("Spis jest już zamknięty!");
        return;
    }
    // The closer finds its row through the stocktakes window's data source, which is lent to it
    // for this one run and taken away again below.
    SpisyCloser->KeyDataSource = SpisyDb->dataSource();
    int result = 2;
    {
        // The inner block ends the transaction object before a message box can wait for the user
        // and before the window is refreshed.
        OperationTransaction transaction;
        result = SpisyCloser->Execute(true);
        // Only a result of 0 is committed, and a commit that fails is turned into 2, so it gives
        // the same message as a failed update. Results other than 2 go on to the refresh without a
        // message.
        if (result == 0 && !transaction.commit())
            result = 2;
    }
    SpisyCloser->KeyDataSource = nullptr;
    if (result == 2) {
        plainMessage("Problem z modyfikacją rekordu.");
        return;
    }
    SpisyDb->refresh();
}

void TMainModule::DifferencesButtonClick(TObject*) {
    const std::optional<std::string> name = currentText(*SpisyDb, "Nazwa");
    // No value means the view has no such column; an empty one means there is no current
    // stocktake. Unlike the inventory sheet, this report does not ask whether the stocktake is
    // closed.
    if (!name) {
        showInfoBox("Brak wymaganej kolumny <Nazwa> w widoku");
        return;
    }
    if (name->empty()) {
        showInfoBox("Musisz najpierw zdefiniować spis!");
        return;
    }
    showDifferencesReport(*name);
}

void TMainModule::StocktakeSheetButtonClick(TObject*) {
    // The empty committee name asks for a sheet that names no committee; CommitteeSheetButtonClick
    // passes a real one.
    showInventorySheet("");
}

void TMainModule::SendButtonClick(TObject*) {
    const std::string type = Settings->ReadString("CPT", "Type", "");
    const std::string transmission =
        Settings->ReadString("CPT", "Transmisja", "COM2,115200,N,8,1,Brak,IR");
    const bool leadingZeros = Settings->ReadBool("CPT", "LeadingZeros", true);
    std::string itemsSql;
    if (TavelonDb->hasForm()) {
        const TmQuery* query = TavelonDb->query();
        // The query's own text is preferred; while it has none, the producer's current SQL stands
        // in. If the main window has no form, the text stays empty.
        itemsSql = query->SQL().empty() ? TavelonDb->sqlProducer()->CurrentSql() : query->SQL();
    }
    const std::string stocktake = currentText(*SpisyDb, "Nazwa").value_or(std::string());
    if (!DialogLibrary.communication_dialog) {
        KESTREL_LOG("No communication dialog in the dialog library");
        return;
    }
    // The pointers lead into strings local to this handler, so they are valid only until it
    // returns. The flag crosses the library boundary as 1 or 0, and the two functions let the
    // dialog call back into the program.
    DialogLibrary.communication_dialog(
        type.c_str(), transmission.c_str(), itemsSql.c_str(), leadingZeros ? 1 : 0,
        stocktake.c_str(), &assets::refreshMainWindow, &assets::showStocktakeDifferences);
}

void TMainModule::CommitteeSheetButtonClick(TObject*) {
    // This name is the committee's, from its own window; showInventorySheet takes the stocktake
    // from the stocktakes window.
    const std::optional<std::string> name = currentText(*KomisjeDb, "Nazwa");
    if (!name) {
        showInfoBox("Brak wymaganej kolumny <Nazwa> w widoku");
        return;
    }
    if (name->empty()) {
        showInfoBox("Musisz najpierw zdefiniować komisję!");
        return;
    }
    showInventorySheet(*name);
}

void TMainModule::activateStocktakeView(const std::string& stocktakeName) {
    if (IViewManager* views = ViewManager.target())
        views->loadView(TavelonDef->tableName(), stocktakeViewName(stocktakeName));
    else
        KESTREL_LOG("No view manager: stocktake view not loaded");
}

void TMainModule::showDifferencesReport(const std::string& stocktakeName) {
    // Must come before the filter is read, or the report would get the conditions of the view
    // shown previously.
    activateStocktakeView(stocktakeName);
    const bool sysPrintDialog = Settings->ReadBool("Reports", "SysPrintDialog", true);
    const std::string filter = mainWindowFilter(*TavelonDb);
    if (!DialogLibrary.differences_report_dialog) {
        KESTREL_LOG("No differences report in the dialog library");
        return;
    }
    DialogLibrary.differences_report_dialog(stocktakeName.c_str(), filter.c_str(),
                                            sysPrintDialog ? 1 : 0);
}

void TMainModule::showInventorySheet(const std::string& committeeName) {
    const std::optional<std::string> name = currentText(*SpisyDb, "Nazwa");
    const std::optional<std::string> endDate = currentText(*SpisyDb, "Data zakończenia");
    if (!name || !endDate) {
        showInfoBox("Brak wymaganych kolumn <Nazwa>,<Data zakończenia> w widoku");
        return;
    }
    // Checked before the end date, because a window without rows gives "" for both: in the other
    // order the user would be told that a stocktake which does not exist is not closed.
    if (name->empty()) {
        showInfoBox("Musisz najpierw zdefiniować spis!");
        return;
    }
    if (endDate->empty()) {
        showInfoBox("Spis nie jest zamknięty!");
        return;
    }
    // Reached only for a closed stocktake; as in showDifferencesReport, the view is loaded first
    // so that the filter below is the stocktake's.
    activateStocktakeView(*name);
    const bool sysPrintDialog = Settings->ReadBool("Reports", "SysPrintDialog", true);
    const std::string filter = mainWindowFilter(*TavelonDb);
    if (!DialogLibrary.inventory_report_dialog) {
        KESTREL_LOG("No stocktaking sheet in the dialog library");
        return;
    }
    DialogLibrary.inventory_report_dialog(name->c_str(), filter.c_str(), committeeName.c_str(),
                                          sysPrintDialog ? 1 : 0);
}

} // namespace tavelon::assets
