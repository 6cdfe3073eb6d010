/*
 * Turns an answer of the add or edit dialog, or a window's current row, into one operation that
 * runs or one call of the dialog library. Adding operations live in slots passed in by the caller
 * and are reused between clicks, while edits and corrections are built for a single click and
 * destroyed after it. The id helpers tell the user about a refusal themselves and return an empty
 * value, so their callers simply stop. After a successful add or edit the item's id goes on to the
 * printing step, which the settings can switch off.
 */
#include "item_commands.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/ifileutils.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "document_fields.h"
#include "main/register/updaters/borrow_updater.h"
#include "main/register/updaters/confirm_updater.h"
#include "main/register/updaters/correction_updater.h"
#include "main/register/updaters/edit_updater.h"
#include "main/register/updaters/error_updater.h"
#include "main/register/updaters/existing_item_updater.h"
#include "main/register/updaters/give_part_updater.h"
#include "main/register/updaters/give_updater.h"
#include "main/register/updaters/lend_updater.h"
#include "main/register/updaters/new_item_updater.h"
#include "main/register/updaters/other_updater.h"
#include "main/register/updaters/place_updater.h"
#include "main/register/updaters/return_updater.h"
#include "main/register/updaters/set_updater.h"
#include "main/register/updaters/take_back_updater.h"
#include "main/register/updaters/take_updater.h"
#include "main/register/updaters/trash_updater.h"
#include "main/register/updaters/value_updater.h"
#include "platform/paths.h"
#include "platform/schema_names.h"
#include "register_context.h"

#include <exception>

namespace tavelon::assets {

namespace {

// Built once from the schema name, because the id lookups below take a std::string.
const std::string kIdColumn(schema::colItemId);

// Made for one click: the object and a run that calls its own perform.
template <typename Operation, typename... Args>
ClickOperation clickOperation(Args&&... args) {
    // The raw pointer is taken before the unique_ptr moves into the result. Moving a
    // ClickOperation hands over ownership but leaves the object where it is, so the pointer
    // captured by run stays valid. It dangles once operation is reset or destroyed, so a copy of
    // run must not outlive it.
    auto operation = std::make_unique<Operation>(std::forward<Args>(args)...);
    Operation* raw = operation.get();
    return {std::move(operation), [raw] { return raw->perform(); }};
}

// The true switches correction mode on; makeEditOperation passes false to the same constructors.
template <typename Operation>
ClickOperation correctionOf(kestrel::TComponent* owner) {
    return clickOperation<Operation>(owner, true);
}

// The slot is a reference to the caller's own pointer: the first call fills it and later calls
// return that same object. Nothing here clears the slot, so it must not be used again once the
// owner has deleted the object.
template <typename Operation>
Operation* kept(Operation*& slot, kestrel::TComponent* owner) {
    if (!slot)
        slot = new Operation(owner, false); // owned by the module from here on
    return slot;
}

// Runs a kept adding operation; the id it recorded, or nothing.
template <typename Operation>
std::optional<std::string> recordedId(Operation& operation, bool done) {
    // A kept object outlives the click, so after a run that was not carried out its id column
    // could still hold an earlier value. It is therefore read only when done is true.
    if (!done)
        return std::nullopt;
    return operation.columnValueAsString(kIdColumn);
}

// The main window's current row, newly read; null after telling the user when it cannot be.
std::unique_ptr<kestrel::TmQuery> openCurrentItemChecked() {
    RegisterContext* context = registerContext();
    std::unique_ptr<kestrel::TmQuery> row = context ? context->openCurrentItem() : nullptr;
    // No register context, no row and a query without rows all end in the same message. A non-null
    // result thus has a row to read, and it also proves that registerContext() was not null, which
    // editLastDocument relies on.
    if (!row || row->IsEmpty()) {
        showModifyProblem();
        return nullptr;
    }
    return row;
}

// A missing column gives an empty string, so to the caller an absent field and an empty one look
// alike.
std::string textOf(const kestrel::TDataSet& row, std::string_view column) {
    const kestrel::TField* field = row.FindField(std::string(column));
    return field ? field->AsString() : std::string();
}

} // namespace

// The conditions are joined as they stand and must already be valid SQL; only the table name
// passes through Literal. Without conditions the word WHERE is left out too, as it cannot stand
// alone.
std::string viewQuery(const std::string& table, const std::string& conditions) {
    std::string sql = "SELECT * FROM " + kestrel::Literal(table);
    if (!conditions.empty())
        sql += " WHERE " + conditions;
    return sql;
}

// Type, number and year together pick the document. The year expression comes from the dialect
// because databases differ in how they take a year from a date. For number 7 and year 2024 the
// text ends in =7.00 AND, the dialect's expression and =2024.
std::string historyDocumentQuery(const std::string& type, int number, int year,
                                 const kestrel::ISqlUnifier& dialect) {
    return "SELECT * FROM \"Historia\" WHERE \"Typ Dokumentu\"=" + kestrel::sqlLiteral(type) +
           " AND \"Nr Dokumentu\"=" + kestrel::sqlNumber(number) + " AND " +
           dialect.extractYear("\"Data Danych\"") + "=" + std::to_string(year);
}

// The rows are tested before the column, so FindField is reached only on an open data set that has
// a row. Unlike in requiredItemId, a null id is not refused here and comes back as whatever
// AsString makes of it.
std::optional<std::string> selectCurrentItem(const kestrel::TDataSet* rows) {
    if (!rows || !rows->Active() || rows->IsEmpty()) {
        kestrel::showInfoBox(kEmptyTableForEdit);
        return std::nullopt;
    }
    const kestrel::TField* id = rows->FindField(kIdColumn);
    if (!id) {
        kestrel::showInfoBox(kNoIdColumnForEdit);
        return std::nullopt;
    }
    return id->AsString();
}

// Each refusal has its own text, and the order decides which one is shown: no rows, then no
// column, then no value.
std::optional<std::string> requiredItemId(const kestrel::TDataSet* rows) {
    if (!rows || !rows->Active() || rows->IsEmpty()) {
        kestrel::showInfoBox(kNoItems);
        return std::nullopt;
    }
    const kestrel::TField* id = rows->FindField(kIdColumn);
    if (!id) {
        kestrel::showInfoBox(kNoIdColumn);
        return std::nullopt;
    }
    if (id->IsNull()) {
        kestrel::showInfoBox(kNoIdValue);
        return std::nullopt;
    }
    return id->AsString();
}

std::optional<int> requiredNumericItemId(const kestrel::TDataSet* rows) {
    // requiredItemId has already shown its message, so this returns silently; another box would
    // report the same refusal twice.
    if (!requiredItemId(rows))
        return std::nullopt;
    try {
        // The field needs no null test, since requiredItemId has just found the column in the same
        // data set. A value that AsInteger rejects by throwing ends in the handler, where the
        // details go to the log and the user gets the message for a missing value.
        return rows->FindField(kIdColumn)->AsInteger();
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("The item id is no number: ") + e.what());
        kestrel::showInfoBox(kNoIdValue);
        return std::nullopt;
    }
}

// These numbers must stay in step with the switch in runAddCommand, which repeats the mapping with
// the concrete classes because their perform functions differ in their parameters.
ItemUpdater* keptAddingOperation(int answer, kestrel::TComponent* owner,
                                 KeptAddingOperations& operations) {
    switch (answer) {
    case 0:
        return kept(operations.newItem, owner);
    case 1:
        return kept(operations.existingItem, owner);
    case 2:
        return kept(operations.borrow, owner);
    case 3:
        return kept(operations.take, owner);
    default:
        return nullptr;
    }
}

// Answer 1 of the add dialog uses the same slot, so both routes share one object and whatever
// state it keeps.
ExistingItemUpdater& keptExistingItemOperation(kestrel::TComponent* owner,
                                               KeptAddingOperations& operations) {
    return *kept(operations.existingItem, owner);
}

// Nothing runs until the caller invokes run. ConfirmUpdater and ErrorUpdater are built without a
// correction flag, and makeCorrection has no branch for them. Answers 13 and 14 would fall into
// the default and come back empty, so runEditCommand handles them beforehand.
ClickOperation makeEditOperation(int answer, kestrel::TComponent* owner) {
    switch (answer) {
    case 0:
        return clickOperation<ValueUpdater>(owner, false);
    case 1:
        return clickOperation<PlaceUpdater>(owner, false);
    case 2:
        return clickOperation<SetUpdater>(owner, false);
    case 3:
        return clickOperation<OtherUpdater>(owner, false);
    case 4:
        return clickOperation<TrashUpdater>(owner, false);
    case 5:
        return clickOperation<ConfirmUpdater>(owner);
    case 6:
        return clickOperation<LendUpdater>(owner, false);
    case 7:
        return clickOperation<TakeBackUpdater>(owner, false);
    case 8:
        return clickOperation<GiveUpdater>(owner, false);
    case 9:
        return clickOperation<GivePartUpdater>(owner, false);
    case 10:
        return clickOperation<ReturnUpdater>(owner, false);
    case 11:
        return clickOperation<CorrectionUpdater>(owner, false);
    case 12:
        return clickOperation<ErrorUpdater>(owner);
    default:
        return {};
    }
}

ClickOperation makeCorrection(std::string_view type, kestrel::TComponent* owner) {
    using namespace schema;
    if (type == opOpeningBalance) {
        // clickOperation calls perform without arguments, which does not fit here, so the pair is
        // built by hand with the same argument that runAddCommand passes.
        auto operation = std::make_unique<ExistingItemUpdater>(owner, true);
        ExistingItemUpdater* raw = operation.get();
        return {std::move(operation), [raw] { return raw->perform(""); }};
    }
    if (type == opPurchase)
        return correctionOf<NewItemUpdater>(owner);
    if (type == opBorrowing)
        return correctionOf<BorrowUpdater>(owner);
    if (type == opTakeOver)
        return correctionOf<TakeUpdater>(owner);
    if (type == opRelocation)
        return correctionOf<PlaceUpdater>(owner);
    if (type == opPropertyChange)
        return correctionOf<OtherUpdater>(owner);
    if (type == opSetChange)
        return correctionOf<SetUpdater>(owner);
    if (type == opValueIncrease)
        return correctionOf<ValueUpdater>(owner);
    if (type == opLiquidation)
        return correctionOf<TrashUpdater>(owner);
    if (type == opPartialLiquidation)
        return correctionOf<ValueUpdater>(owner);
    if (type == opAccountingCorrection)
        return correctionOf<CorrectionUpdater>(owner);
    if (type == opLending)
        return correctionOf<LendUpdater>(owner);
    if (type == opReturnFromContractor)
        return correctionOf<TakeBackUpdater>(owner);
    if (type == opHandOver)
        return correctionOf<GiveUpdater>(owner);
    if (type == opPartialHandOver)
        return correctionOf<GivePartUpdater>(owner);
    if (type == opReturnToOwner)
        return correctionOf<ReturnUpdater>(owner);
    // An unmatched type leaves both members empty; correctLastOperation tests for that and shows
    // kNoCorrection.
    return {};
}

bool showDocumentsAfterOperation(kestrel::ITableIni& settings) {
    return settings.ReadBool("Documents", "ShowDocAfterGen", false);
}

// The function pointer is tested as well as the setting, so a library without print_documents
// skips the printing silently. The query text is a temporary that dies when the statement ends, so
// the pointer is good only during the call.
void printDocumentsAfterOperation(const DialogLibraryFunctions& library,
                                  kestrel::ITableIni& settings, const std::string& itemId) {
    if (showDocumentsAfterOperation(settings) && library.print_documents)
        library.print_documents(itemQueryByLiteralId(itemId).c_str(), 0);
}

bool runAddCommand(const DialogLibraryFunctions& library, kestrel::TComponent* owner,
                   KeptAddingOperations& operations, kestrel::ITableIni& settings) {
    const int answer = library.show_add_item_dialog();
    std::optional<std::string> id;
    switch (answer) {
    case 0: {
        NewItemUpdater& operation = *kept(operations.newItem, owner);
        // perform() runs as an argument, so it has finished before recordedId reads the id from
        // the same object.
        id = recordedId(operation, operation.perform());
        break;
    }
    case 1: {
        ExistingItemUpdater& operation = *kept(operations.existingItem, owner);
        id = recordedId(operation, operation.perform(""));
        break;
    }
    case 2: {
        BorrowUpdater& operation = *kept(operations.borrow, owner);
        id = recordedId(operation, operation.perform());
        break;
    }
    case 3: {
        TakeUpdater& operation = *kept(operations.take, owner);
        id = recordedId(operation, operation.perform());
        break;
    }
    // Any other answer leaves before a slot is touched, so no operation is created for it.
    default:
        return false;
    }
    if (!id)
        return false;
    printDocumentsAfterOperation(library, settings, *id);
    return true;
}

bool correctLastOperation(kestrel::TComponent* owner) {
    std::unique_ptr<kestrel::TmQuery> row = openCurrentItemChecked();
    // The mask combines two bits, 0x100 and 0x001, one for each state that rules a correction out.
    // The null test comes first because checkItemState is given the dereferenced row.
    if (!row || !checkItemState(*row, kCorrectionStateMask))
        return false;
    // makeCorrection takes a view of the text; the temporary string behind it lives until the end
    // of this statement, which is long enough because the type is only compared.
    ClickOperation correction = makeCorrection(textOf(*row, schema::colOperationType), owner);
    // The row has served for the state check and the type, so its query is released before the
    // correction runs.
    row.reset();
    // Without an operation run is empty too, and calling an empty std::function throws.
    if (!correction.operation) {
        kestrel::showInfoBox(kNoCorrection);
        return false;
    }
    return correction.run();
}

bool editLastDocument() {
    std::unique_ptr<kestrel::TmQuery> item = openCurrentItemChecked();
    if (!item || !checkItemState(*item, kCorrectionStateMask))
        return false;
    // This row was needed only for the state check; the document columns come from a row opened
    // anew below.
    item.reset();
    RegisterContext& context = *registerContext();
    kestrel::TDataSource* source = context.keyDataSource();
    std::unique_ptr<kestrel::TmQuery> row =
        context.tavelonDef().openCurrentRow(source ? source->DataSet() : nullptr);
    // The item was read a moment ago: only another user's deletion gets here.
    if (!row || row->IsEmpty()) {
        KESTREL_LOG("The current item's row cannot be opened again");
        showModifyProblem();
        return false;
    }
    const kestrel::TField* type = row->FindField(std::string(schema::colDocumentType));
    const kestrel::TField* number = row->FindField(std::string(schema::colDocumentNumber));
    const kestrel::TField* date = row->FindField(std::string(schema::colDataDate));
    // Without a data date no document of the item can be named either.
    if (!type || !number || !date || type->IsNull() || date->IsNull()) {
        kestrel::showInfoBox(kNoDocument);
        return false;
    }
    // Only the year of the data date is used, as the document is named by type, number and year: a
    // date of 17 May 2023 gives 2023.
    int year = 0, month = 0, day = 0;
    try {
        date->AsDateTime().decodeDate(year, month, day);
        // A false result only drops the message. The function still returns true, so
        // runEditCommand goes on to the printing step.
        if (editLastDocumentInfo(year, type->AsString(), number->AsInteger()))
            kestrel::showInfoBox(kDocumentCorrected);
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("The last document cannot be read: ") + e.what());
        showModifyProblem();
        return false;
    }
    return true;
}

bool runEditCommand(const DialogLibraryFunctions& library, kestrel::TComponent* owner) {
    // Needs an existing register context with the item already selected in it; EditButtonClick
    // makes the selection first.
    RegisterContext& context = *registerContext();
    const int answer = library.show_edit_item_dialog();
    bool done = false;
    if (answer == kCorrectLastOperation) {
        done = correctLastOperation(owner);
    } else if (answer == kLastDocumentInfo) {
        done = editLastDocument();
    } else {
        ClickOperation operation = makeEditOperation(answer, owner);
        if (!operation.operation)
            return false;
        // Answer 8 is GiveUpdater in makeEditOperation, and the two numbers must change together.
        // A lent item only brings a warning and the operation still runs, since handing over to
        // the same recipient remains possible. The row is local to this block, so its query is
        // released before run.
        if (answer == 8) {
            std::unique_ptr<kestrel::TmQuery> row = context.openCurrentItem();
            if (row && !row->IsEmpty() && textOf(*row, schema::colLoan) == schema::loanLent)
                kestrel::showInfoBox(kLentItemWarning);
        }
        done = operation.run();
    }
    // Plain edits, corrections and document information all meet here, and the id printed is the
    // one selected before the dialog opened or whatever the context holds by now.
    if (done)
        printDocumentsAfterOperation(library, context.settings(), context.currentItemId());
    return done;
}

void runDocumentCommand(const DialogLibraryFunctions& library, kestrel::ITableDefinition& tavelon,
                        kestrel::TDataSet* rows, const std::string& viewConditions) {
    std::unique_ptr<kestrel::TmQuery> row = tavelon.openCurrentRow(rows);
    if (!row)
        return;
    // The id is copied out so that the row can be released before the dialog opens.
    const std::string id = textOf(*row, schema::colItemId);
    row.reset();
    // The first query names the one item, the second the whole filtered view. Both strings are
    // temporaries, so the library can use the pointers only while the call lasts.
    library.document_dialog(itemQueryByLiteralId(id).c_str(),
                            viewQuery(tavelon.tableName(), viewConditions).c_str());
}

void runHistoryDocumentCommand(const DialogLibraryFunctions& library, const kestrel::TDataSet* rows,
                               const std::string& viewConditions,
                               const kestrel::ISqlUnifier& dialect) {
    // Null rows leave all three pointers null, so a window that is not shown gets the same message
    // as a view without the columns.
    const kestrel::TField* type =
        rows ? rows->FindField(std::string(schema::colDocumentType)) : nullptr;
    const kestrel::TField* number =
        rows ? rows->FindField(std::string(schema::colDocumentNumber)) : nullptr;
    const kestrel::TField* date =
        rows ? rows->FindField(std::string(schema::colDataDate)) : nullptr;
    if (!type || !number || !date) {
        kestrel::showInfoBox(kNoHistoryDocumentColumns);
        return;
    }
    int year = 0, month = 0, day = 0;
    int documentNumber = 0;
    try {
        // A null date leaves the year at 0 and the command goes on with it, whereas a value that
        // throws is logged and ends the command without a message.
        if (!date->IsNull())
            date->AsDateTime().decodeDate(year, month, day);
        documentNumber = number->AsInteger();
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("The history row's document cannot be read: ") + e.what());
        return;
    }
    library.document_dialog(
        historyDocumentQuery(type->AsString(), documentNumber, year, dialect).c_str(),
        viewQuery("Historia", viewConditions).c_str());
}

void runLabelsCommand(const DialogLibraryFunctions& library, const kestrel::TmQuery* query) {
    const std::optional<int> id = requiredNumericItemId(query);
    // An id also proves that query is not null, because requiredItemId refuses null rows; that
    // makes the dereference valid.
    if (id)
        library.label_dialog(query->SQL().c_str(), *id);
}

void runCommunicationCommand(const DialogLibraryFunctions& library, kestrel::ITableIni& settings,
                             const std::string& windowSql, tavelon_refresh_function refresh,
                             tavelon_differences_function showDifferences) {
    // The texts are held in locals so that the pointers handed to the library stay valid until the
    // dialog returns.
    const std::string type = settings.ReadString("CPT", "Type", "");
    const std::string transmission =
        settings.ReadString("CPT", "Transmisja", "COM2,115200,N,8,1,Brak,IR");
    const bool leadingZeros = settings.ReadBool("CPT", "LeadingZeros", true);
    library.communication_dialog(type.c_str(), transmission.c_str(), windowSql.c_str(),
                                 leadingZeros ? 1 : 0, "", refresh, showDifferences);
}

std::optional<ReappliedSettings> runSettingsCommand(const DialogLibraryFunctions& library,
                                                    kestrel::ITableIni& settings,
                                                    tavelon_refresh_function refresh) {
    if (!library.settings_dialog(refresh))
        return std::nullopt;
    // These fallbacks match the member defaults of ReappliedSettings; change both together.
    return ReappliedSettings{settings.ReadBool("Reports", "SysPrintDialog", true),
                             settings.ReadBool("Other", "SortedLookups", false)};
}

} // namespace tavelon::assets
