/*
 * Runs the operations that change an existing item, driven by a kind that names the caption,
 * status, operation type, document rule and state mask. The constructor turns these into column
 * settings; perform() checks the item's state, executes the transaction, refreshes the register
 * and reports success. During the write onEditBeforeModify calls the overridable hooks and assigns
 * the document, whose type and number are kept for the later steps that edit its fields. Steps
 * report by code: 0 goes on, 2 asks for a failure message, and other nonzero codes stop without
 * one here.
 */
#include "main/register/updaters/edit_updater.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/itableini.h"
#include "Kestrel/KestrelBase/itranslation.h"
#include "Kestrel/KestrelBase/texception.h"
#include "main/register/document.h"
#include "main/register/document_fields.h"
#include "main/register/months.h"
#include "main/register/register_context.h"
#include "platform/prompter.h"
#include "platform/schema_names.h"

#include <exception>

namespace tavelon::assets {

using kestrel::TmQuery;

namespace {

// One refusal: when the mask contains the bit, the column is compared with the value, and the flag
// says whether equality or difference refuses. The lent and not-lent rules thus share a column and
// a value and differ in the flag.
struct StateRule {
    int bit;
    std::string_view column;
    std::string_view value;
    bool refusedWhenEqual;
    const char* message;
};

// The order decides the message when several rules apply: a liquidated item that is also borrowed
// gets the liquidation text if the mask has both bits.
const StateRule kStateRules[] = {
    {stateError, schema::colStatus, schema::statusEnteredInError, true,
     "Nie można dokonać tej operacji na\nprzedmiocie oznaczonym jako błędnie wprowadzony."},
    {stateLiquidated, schema::colStatus, schema::statusLiquidated, true,
     "Nie można dokonać tej operacji na\nprzedmiocie zlikwidowanym."},
    {stateBorrowed, schema::colLoan, schema::loanBorrowed, true,
     "Nie można dokonać tej operacji na\nprzedmiocie użyczonym od kontrahenta."},
    {stateNotBorrowed, schema::colLoan, schema::loanBorrowed, false,
     "Nie można dokonać tej operacji na\nprzedmiocie nie użyczonym od kontrahenta."},
    {stateLent, schema::colLoan, schema::loanLent, true,
     "Nie można dokonać tej operacji na\nprzedmiocie użyczonym kontrahentowi."},
    {stateNotLent, schema::colLoan, schema::loanLent, false,
     "Nie można dokonać tej operacji na\nprzedmiocie nie użyczonym kontrahentowi."},
    {stateHandedOver, schema::colStatus, schema::statusHandedOver, true,
     "Nie można dokonać tej operacji na\nprzedmiocie przekazanym."},
    {stateReturned, schema::colStatus, schema::statusReturnedToOwner, true,
     "Nie można dokonać tej operacji na\nprzedmiocie oddanym właścicielowi."},
    {stateConfirmed, schema::colDataConfirmed, schema::valueYes, true,
     "Nie można dokonać tej operacji na\ndanych potwierdzonych."},
    {stateUnconfirmed, schema::colDataConfirmed, schema::valueNo, true,
     "Nie można dokonać tej operacji przed\npotwierdzeniem poprzedniej operacji."},
};

RegisterContext& context() {
    RegisterContext* current = registerContext();
    if (!current)
        throw kestrel::Exception("EditUpdater: no register context");
    return *current;
}

const std::string kTypeColumn(schema::colDocumentType);
const std::string kNumberColumn(schema::colDocumentNumber);
const std::string kDateColumn(schema::colDataDate);

} // namespace

// Reads columns through the callback, and just for bits present in the mask. With stateNotBorrowed
// and an empty loan text, equal is false, which matches refusedWhenEqual == false, so the
// operation is refused. An empty string means no objection.
std::string itemStateRefusal(int mask, const ItemColumnReader& column) {
    for (const StateRule& rule : kStateRules) {
        if (!(mask & rule.bit))
            continue;
        const bool equal = column(std::string(rule.column)) == rule.value;
        if (equal == rule.refusedWhenEqual)
            return rule.message;
    }
    return "";
}

void showModifyProblem() {
    // The outage is an error, as every window tells it; the refused change an information.
    const kestrel::IDatabase* database = kestrel::IDatabase::global();
    if (database && database->serverAway())
        platform::Prompter::current().message(
            platform::MessageKind::Error, "Tavelon",
            database->serverAwayMessage("Operacja nie została zapisana."));
    else
        kestrel::showInfoBox(kModifyProblem);
}

// A state that cannot be read refuses the operation, with the general problem text in place of a
// specific reason. The exception does not leave this function.
bool checkItemState(const kestrel::TDataSet& dataset, int mask) {
    std::string refusal;
    try {
        // With mask 0 no column is read, so a missing row is no obstacle.
        if (mask != 0 && (!dataset.Active() || dataset.Eof()))
            throw kestrel::EDatabaseError("the item has no current row");
        refusal = itemStateRefusal(mask, [&dataset](const std::string& column) {
            return dataset.FieldByName(column).AsString();
        });
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("The item's state cannot be read: ") + e.what());
        refusal = kModifyProblem;
    }
    if (refusal.empty())
        return true;
    kestrel::showInfoBox(refusal);
    return false;
}

EditUpdater::EditUpdater(kestrel::TComponent* owner, const EditOperationKind& kind, bool correction)
    : ItemUpdater(owner, correction)
    , kind_(kind) {
    RegisterContext& register_ = context();
    UpdateKind = kestrel::ukModify;
    SetTableDef(&register_.tavelonDef());
    KeyDataSource = register_.keyDataSource();
    // Starts from nothing written: a column takes part only if it is enabled below or by a derived
    // constructor, so the settings that follow must come after this loop.
    for (int i = 0; i < Columns().Count(); ++i)
        Columns().Items(i)->ModifyType = kestrel::mtNone;
    if (!correction) {
        setColumnModifyType(kTypeColumn, kestrel::mtDirectValue);
        setColumnModifyType(kNumberColumn, kestrel::mtDirectValue);
    }
    const std::string user = register_.userName();
    setColumnModifyType(std::string(schema::colDataSource), kestrel::mtWithDialog);
    setColumnValue(std::string(schema::colDataSource), user);
    setColumnModifyType(kDateColumn, kestrel::mtWithDialog);
    setColumnModifyType(std::string(schema::colDataConfirmed), kestrel::mtDirectValue);
    // Fixed at construction and not set again in the beforeModify handler here, so a derived
    // constructor such as ConfirmUpdater's can replace it.
    setColumnValue(std::string(schema::colDataConfirmed), confirmedDataValue(confirmationMethod()));
    setColumnModifyType(std::string(schema::colModificationDate), kestrel::mtCurrDate);
    setColumnModifyType(std::string(schema::colModificationTime), kestrel::mtCurrDate);
    setColumnModifyType(std::string(schema::colModifiedBy), kestrel::mtDirectValue);
    setColumnValue(std::string(schema::colModifiedBy), user);

    setCaption(std::string(kind.caption));
    const auto write = [this](std::string_view column, std::string_view value) {
        setColumnModifyType(std::string(column), kestrel::mtDirectValue);
        setColumnValue(std::string(column), std::string(value));
    };
    // An empty status or operation type in the kind means the stored value stays.
    if (!kind.status.empty())
        write(schema::colStatus, kind.status);
    if (!kind.operationType.empty())
        write(schema::colOperationType, kind.operationType);
    switch (kind.document) {
    case DocumentRule::Cleared:
        // The columns are already set to direct values, so clearing them writes an empty document.
        // In a correction they were not enabled, and the stored document stays.
        if (!correction) {
            clearColumnValue(kTypeColumn);
            clearColumnValue(kNumberColumn);
        }
        break;
    case DocumentRule::Kept:
        // Takes back the direct write enabled above for operations that are not corrections.
        setColumnModifyType(kTypeColumn, kestrel::mtNone);
        setColumnModifyType(kNumberColumn, kestrel::mtNone);
        break;
    case DocumentRule::Assigned:
    case DocumentRule::AssignedWhenChanged:
        break;
    }
    beforeModify.connect(this, &EditUpdater::onEditBeforeModify);
}

// Hook run first in the handler. Returning false skips the document step; the override then has to
// set the result itself if the write should fail.
bool EditUpdater::prepareModify(kestrel::TUpdaterResult&) {
    return true;
}

// Hook asked just under DocumentRule::AssignedWhenChanged, after the document columns were
// cleared.
bool EditUpdater::documentWanted() {
    return true;
}

std::string EditUpdater::documentOperation() const {
    return std::string(kind_.operationType);
}

// Hook run after a document was given; false turns the result into 2.
bool EditUpdater::completeDocument() {
    return true;
}

// Hook passed to the transaction by perform(): 0 accepts, and another code makes perform() return
// false.
int EditUpdater::followUp() {
    return 0;
}

// Decides about the document at write time, when the dialog's values are known. Cleared and Kept
// need nothing more because the constructor settled them.
void EditUpdater::onEditBeforeModify(kestrel::TUpdaterResult& result) {
    if (!prepareModify(result))
        return;
    switch (kind_.document) {
    case DocumentRule::Cleared:
    case DocumentRule::Kept:
        return;
    case DocumentRule::AssignedWhenChanged:
        // Every pass starts without a document; only a changed watched column earns one.
        clearColumnValue(kTypeColumn);
        clearColumnValue(kNumberColumn);
        forgetDocument();
        if (!documentWanted())
            return;
        break;
    case DocumentRule::Assigned:
        break;
    }
    // The order is needed: completeDocument() may count on the type and number that giveDocument()
    // has just set.
    if (!giveDocument(documentOperation()) || !completeDocument())
        result = 2;
}

bool EditUpdater::giveDocument(const std::string& operationType) {
    std::string category;
    // In a correction the category stays empty, since assignDocument() then reads the stored
    // document and does not use it.
    if (!correction()) {
        std::unique_ptr<TmQuery> row = openCurrentItem();
        if (!row)
            return false;
        try {
            category = row->FieldByName(std::string(schema::colCategory)).AsString();
        } catch (const std::exception& e) {
            KESTREL_LOG(std::string("The item's category cannot be read: ") + e.what());
            return false;
        }
    }
    return assignDocument(category, operationType);
}

bool EditUpdater::perform() {
    // A correction skips the state check unless its kind demands it.
    if ((kind_.alwaysChecks || !correction()) && !checkCurrentItemState(kind_.mask))
        return false;
    // runOperation() has already told the user what needs telling, so a failure here just returns.
    if (runOperation([this] { return followUp(); }) != 0)
        return false;
    if (RegisterContext* context = registerContext())
        context->refreshItems({context->currentItemId()});
    kestrel::showInfoBox(std::string(kind_.successMessage));
    return true;
}

// Adds the item's number and name to the heading of the dialog built by the base. If the row
// cannot be opened, the dialog is still returned, without the heading.
std::unique_ptr<kestrel::IPropertiesDialog> EditUpdater::CreatePropDialog(bool useCurrentValues) {
    std::unique_ptr<kestrel::IPropertiesDialog> built =
        ItemUpdater::CreatePropDialog(useCurrentValues);
    if (!built)
        return built;
    std::unique_ptr<TmQuery> row = openCurrentItem();
    if (!row)
        return built;
    auto text = [&](std::string_view column) {
        const kestrel::TField* field = row->FindField(std::string(column));
        // A column the row does not have gives an empty text and no exception.
        return field ? field->AsString() : std::string();
    };
    built->Caption = caption();
    built->ItemNumber = text(schema::colInventoryNumber);
    built->ItemName = text(schema::colItemName);
    return built;
}

// Gives null both for a failed opening and for a missing row, so callers that get a pointer can
// read fields at once. Where the two cases need different answers, the context is asked directly.
std::unique_ptr<TmQuery> EditUpdater::openCurrentItem() {
    std::unique_ptr<TmQuery> row = context().openCurrentItem();
    if (!row || row->Eof()) {
        KESTREL_LOG("The selected item's row cannot be opened");
        return nullptr;
    }
    return row;
}

bool EditUpdater::checkCurrentItemState(int mask) {
    if (mask == 0)
        return true;
    std::unique_ptr<TmQuery> row = context().openCurrentItem();
    // A query that opened but is empty means the row is gone; a null query means it could not be
    // read. The two get different messages, and just the first refreshes the register.
    if (row && row->Eof()) {
        tellRemoved();
        return false;
    }
    if (!row) {
        KESTREL_LOG("The selected item's row cannot be opened");
        showModifyProblem();
        return false;
    }
    return checkItemState(*row, mask);
}

// Leaves the document's type and number in the members, where editDocumentFields() and
// writeDocumentField() look for them. A new operation gets them from the shared assignment, a
// correction from the stored row.
bool EditUpdater::assignDocument(const std::string& category, const std::string& operationType) {
    if (!correction()) {
        return tavelon::assets::assignDocument(*this, category, operationType, &documentType_,
                                               &documentNumber_);
    }
    // The corrected row version keeps the document of the operation it corrects.
    documentType_.clear();
    documentNumber_ = 0;
    std::unique_ptr<TmQuery> row = openCurrentItem();
    if (!row)
        return false;
    try {
        documentType_ = row->FieldByName(kTypeColumn).AsString();
        const kestrel::TField& number = row->FieldByName(kNumberColumn);
        documentNumber_ = number.IsNull() ? 0 : number.AsInteger();
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("The item's document cannot be read: ") + e.what());
        // The type may have been read before the number failed, so both are reset and no
        // half-filled pair remains.
        documentType_.clear();
        documentNumber_ = 0;
        return false;
    }
    return true;
}

// Answers whether a value may change at the operation's data date. The check applies when the
// setting is on and the item is in one of the two depreciated categories; then the register's last
// depreciation run must be zero months from the data date. Failed means something could not be
// read, Refused that the dates do not fit.
ValueChangeCheck EditUpdater::valueChangeCheck() {
    if (!context().settings().ReadBool("Calculations", "ValChangeOnlyAfterCalc", true))
        return ValueChangeCheck::Allowed;

    std::string category;
    {
        std::unique_ptr<TmQuery> row = openCurrentItem();
        if (!row)
            return ValueChangeCheck::Failed;
        try {
            category = row->FieldByName(std::string(schema::colCategory)).AsString();
        } catch (const std::exception& e) {
            KESTREL_LOG(std::string("The item's category cannot be read: ") + e.what());
            return ValueChangeCheck::Failed;
        }
    }
    // The category as stored or as shown: a translation of the two names must not switch
    // the check off for the items that keep the stored name.
    bool depreciated = false;
    for (std::string_view name : {schema::catTavelon, schema::catIntangible})
        depreciated =
            depreciated || category == name || category == kestrel::translate(std::string(name));
    if (!depreciated)
        return ValueChangeCheck::Allowed;

    if (!columnValueAssigned(kDateColumn)) {
        KESTREL_LOG("valueChangeCheck: the operation has no \"Data Danych\"");
        return ValueChangeCheck::Failed;
    }
    const kestrel::TDateTime dataDate = columnValueAsDate(kDateColumn);

    kestrel::IDatabase* database = kestrel::IDatabase::global();
    // The maximum is taken over the whole table, so it is the register's last calculation and not
    // this item's own.
    std::unique_ptr<TmQuery> last =
        database ? database->openRowQuery("SELECT MAX(\"Data Ost Obliczen\") FROM \"Tavelon\"")
                 : nullptr;
    if (!last || last->FieldCount() == 0) {
        KESTREL_LOG("valueChangeCheck: the last depreciation date cannot be read");
        return ValueChangeCheck::Failed;
    }
    // MAX over rows without a date gives one row holding null: nothing has been calculated yet, so
    // the change is refused and not reported as failed.
    if (last->Eof() || last->Fields(0).IsNull())
        return ValueChangeCheck::Refused;
    try {
        const kestrel::TDateTime lastRun = last->Fields(0).AsDateTime();
        return monthsBetweenDates(lastRun, dataDate) == 0 ? ValueChangeCheck::Allowed
                                                          : ValueChangeCheck::Refused;
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("valueChangeCheck: ") + e.what());
        return ValueChangeCheck::Failed;
    }
}

// Gives 0 for a missing or invalid date, and that 0 goes into the document's section like a year.
int EditUpdater::dataYear() const {
    if (!columnValueAssigned(kDateColumn))
        return 0;
    const kestrel::TDateTime date = columnValueAsDate(kDateColumn);
    return date.isValid() ? dateYear(date) : 0;
}

bool EditUpdater::editDocumentFields(const std::string& captions) {
    // An empty type means the operation has no document; there is nothing to ask, and that counts
    // as success.
    if (documentType_.empty())
        return true;
    kestrel::TStringList list;
    splitCaptions(captions, list);
    return editDocumentInfo(dataYear(), documentType_, documentNumber_, list);
}

bool EditUpdater::writeDocumentField(const std::string& key, const std::string& value) {
    if (documentType_.empty())
        return true;
    kestrel::IDatabase* database = kestrel::IDatabase::global();
    if (!database)
        return false;
    try {
        kestrel::ITableIni fields(database, kDocumentFieldsTable);
        // The section is made of the same year, type and number that editDocumentFields() passes
        // on, so both must run with the same data date to reach the same document.
        fields.WriteString(documentSection(dataYear(), documentType_, documentNumber_), key, value);
    } catch (const std::exception& e) {
        KESTREL_LOG(std::string("The document field ") + key + " cannot be stored: " + e.what());
        return false;
    }
    return true;
}

void EditUpdater::tellRemoved() {
    // Deleted by another user since the window read it: said so, and the row leaves.
    KESTREL_LOG("The selected item's row is gone");
    kestrel::showInfoBox(kestrel::kRemovedMeanwhile);
    context().refreshItems({context().currentItemId()});
}

// Executes the transaction and explains a failure. A change made by another user comes first,
// because it has been reported already and needs just a refresh. Code 2 leads to a fresh look at
// the row: gone, or a general problem. The code is returned unchanged for the caller to act on.
int EditUpdater::runOperation(const std::function<int()>& followUp) {
    const int result = executeInTransaction(followUp);
    if (result != 0 && changedMeanwhile()) {
        // The user was told; the window shows the other user's version, also after the form
        // that asked again over it was cancelled.
        if (RegisterContext* context = registerContext())
            context->refreshItems({context->currentItemId()});
    } else if (result == 2) {
        // A step that read the item found nothing: the cause is said, not a bare failure.
        const std::unique_ptr<TmQuery> row = context().openCurrentItem();
        // A row that cannot be opened at all falls to the general message, which also tells of a
        // server outage.
        if (row && row->Eof())
            tellRemoved();
        else
            showModifyProblem();
    }
    return result;
}

} // namespace tavelon::assets
