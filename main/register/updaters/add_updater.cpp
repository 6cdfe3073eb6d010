/*
 * Carries the shared course of the operations that add an item, from default column values through
 * the form's check of the inventory number to the write. The constructor chooses how each
 * bookkeeping column gets its value, and run() clears the values, applies presets and defaults,
 * decides on script numbering and executes the transaction. Derived operations adjust the modify
 * types in their constructors and start run() with their own type text. The helpers at the end
 * compute amounts and depreciation bases from values already in the columns. A register context
 * must be installed before an object is made or run.
 */
#include "main/register/updaters/add_updater.h"

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/itranslation.h"
#include "Kestrel/KestrelBase/texception.h"
#include "main/register/balance_valuation.h"
#include "main/register/document.h"
#include "main/register/money.h"
#include "main/register/register_context.h"
#include "main/register/script_runner.h"
#include "main/register/updaters/set_updater.h"
#include "platform/prompter.h"
#include "platform/schema_names.h"

#include <map>
#include <memory>
#include <optional>
#include <system_error>
#include <vector>

namespace tavelon::assets {

using kestrel::mtCurrDate;
using kestrel::mtDirectValue;
using kestrel::mtFromTable;
using kestrel::mtNone;
using kestrel::mtWithDialog;

// The header repeats the size 15 in its extern declaration, so a column added or removed here
// changes both places. Ordinary and balance parameters (\"Bil.\") stand in one list, and both
// initial values are among them.
const char* const kDepreciationParameters[15] = {
    "Symbol GUS",         "Metoda Naliczania",      "Stawka",
    "Wartosc Poczatkowa", "Wspolczynnik Degr",      "Kwota amortyzacji",
    "Limit Kosztow",      "Data Ewidencji",         "Data Rozp Uzytk",
    "Data Nabycia",       "Wspolcz. Degr Bil.",     "Metoda Nal. Bil.",
    "Stawka Bil.",        "Kwota amortyzacji bil.", "Wartosc Pocz. Bil.",
};

namespace {

// Turns a missing context into an exception, so callers can use the reference without a check.
RegisterContext& context() {
    RegisterContext* current = registerContext();
    if (!current)
        throw kestrel::Exception("AddUpdater: no register context");
    return *current;
}

using tavelon::schema::col;

} // namespace

AddUpdater::AddUpdater(kestrel::TComponent* owner, bool correction)
    : ItemUpdater(owner, correction) {
    RegisterContext& register_ = context();
    SetTableDef(&register_.tavelonDef());
    // A correction rewrites the row the register stands on, so it needs the modify kind and the
    // key source; without correction neither is set here.
    if (correction) {
        UpdateKind = kestrel::ukModify;
        KeyDataSource = register_.keyDataSource();
    }
    // mtNone leaves the stored document in place during a correction, while a new item takes the
    // values assigned by the operation.
    const kestrel::TUpdaterModifyType documentType = correction ? mtNone : mtDirectValue;
    setColumnModifyType(col(schema::colDocumentType), documentType);
    setColumnModifyType(col(schema::colDocumentNumber), documentType);
    setColumnModifyType(col(schema::colLoan), mtDirectValue);
    setColumnValue(col(schema::colLoan), col(schema::loanBorrowed));
    setColumnModifyType(col(schema::colStatus), mtDirectValue);
    setColumnValue(col(schema::colStatus), "nie wyróżniony");
    setColumnModifyType(col(schema::colDateEntered), mtCurrDate);
    setColumnModifyType(col(schema::colModificationDate), mtCurrDate);
    setColumnModifyType(col(schema::colModificationTime), mtCurrDate);
    setColumnModifyType(col(schema::colOperationType), mtDirectValue);
    setColumnModifyType(col(schema::colModifiedBy), mtDirectValue);
    setColumnModifyType(col(schema::colDataSource), mtWithDialog);
    setColumnModifyType(col(schema::colDataConfirmed), mtDirectValue);
    beforeModify.connect(this, &AddUpdater::onBeforeModify);
}

void AddUpdater::onBeforeModify(kestrel::TUpdaterResult&) {
    // Read at write time because run() clears the column values, and a kept operation should
    // follow the setting as it stands now.
    setColumnValue(col(schema::colDataConfirmed), confirmedDataValue(confirmationMethod()));
}

// Works through the form in three stages: find the holders of the typed number, refuse when the
// depreciation parameters differ, then ask whether to join the set. An empty result lets the form
// go on; a result naming the inventory number's unit keeps it open, with or without a message.
kestrel::TPropertyRefusal AddUpdater::checkOwnValues(kestrel::IPropertiesDialog& dialog) {
    if (correction() || !TableDef())
        return {};
    const kestrel::IPropertiesDialogUnit* unit =
        kestrel::findByAlias(dialog.Units(), std::string(schema::colInventoryNumber));
    const std::string number = unit && unit->Val().isSet() ? unit->Val().asString() : "";
    kestrel::IDatabase* database = kestrel::IDatabase::global();
    // An empty number also stands for a missing unit, so past this return the unit can be
    // dereferenced.
    if (number.empty() || !database)
        return {};
    const std::string setColumn = TableDef()->resolveAlias(std::string(schema::colInventoryNumber));
    std::unique_ptr<kestrel::TmQuery> holders =
        database->openQuery(setMembersSql(setColumn, number));
    if (!holders) {
        // Not knowing whether the number is taken, the form is not left.
        return {unit->DisplayName(), "Nie udało się sprawdzić, czy numer inwentarzowy „" + number +
                                         "” ma już inny przedmiot: " + database->lastFailure()};
    }
    if (holders->Eof())
        return {};
    // The first holder speaks for the set, as in a move to another set.
    std::map<std::string, std::optional<std::string>, std::less<>> stored;
    // The same flag picks the columns read from the holder and the comparison below, so the two
    // must not be given different values.
    const bool balance = isBalanceDepreciationOn(*TableDef());
    for (std::string_view column : setParameters(balance))
        if (const kestrel::TField* field = holders->FindField(std::string(column)))
            stored[std::string(column)] =
                field->IsNull() ? std::nullopt : std::optional<std::string>(field->AsString());
    const kestrel::TField* name = holders->FindField(std::string(schema::colItemName));
    // The identifier, name and parameters are taken while the query still stands on the first
    // holder; the counting loop below moves it to the end.
    const SetHolder holder{holders->FieldByName(std::string(schema::colItemId)).AsString(),
                           name && !name->IsNull() ? name->AsString() : std::string(),
                           [&stored](std::string_view column) -> std::optional<std::string> {
                               // A column absent from the query and a column stored as null both
                               // come out as nullopt.
                               const auto found = stored.find(column);
                               return found == stored.end() ? std::nullopt : found->second;
                           }};
    int count = 0;
    for (; !holders->Eof(); holders->Next())
        ++count;
    // Compared before the question, so the user is not asked about joining a set that would then
    // be refused.
    const std::string different = differentSetParameter(formValues(dialog), holder, balance);
    if (!different.empty())
        return {unit->DisplayName(), setParametersRefusal(number, holder, different)};
    const platform::Answer answer = platform::Prompter::current().question(
        platform::MessageKind::Question, "Tavelon", joinSetQuestion(number, holder, count),
        platform::ButtonYes | platform::ButtonNo, platform::Answer::Yes);
    // Anything but an explicit No keeps the form. The empty text means there is nothing more to
    // tell, since the question has just been shown.
    if (answer != platform::Answer::No)
        return {unit->DisplayName(), ""};
    return {};
}

// Derived constructors use this for columns the user may edit, so one constructor serves both a
// new item and a correction.
kestrel::TUpdaterModifyType AddUpdater::dialogType() const {
    return correction() ? mtFromTable : mtWithDialog;
}

std::filesystem::path AddUpdater::scriptPath() const {
    return context().programFolder() / kInventoryNumberScript;
}

void AddUpdater::prepareInventoryNumber() {
    scriptNumbering_ = true;
    // The overload with an error code does not throw: a path that cannot be examined counts as no
    // script, and the number is then asked for as usual.
    std::error_code error;
    if (!correction() && std::filesystem::exists(scriptPath(), error))
        setColumnModifyType(col(schema::colInventoryNumber), mtDirectValue);
}

// Relies on run() having decided scriptThisRun_, and on the other columns being filled, because
// their current values are the script's input. True without a script means there was nothing to
// do.
bool AddUpdater::generateInventoryNumber() {
    if (!scriptThisRun_)
        return true;
    KESTREL_LOG("Generating number");
    std::vector<ZervaArrayConst> records;
    for (int i = 0; i < Columns().Count(); ++i) {
        const kestrel::TTableUpdaterUnit* unit = Columns().Items(i);
        // The script gets one record per column: the displayed name with the value as text.
        records.push_back({"values", unit->DisplayName(), unit->Value().asString()});
    }
    const std::optional<std::string> number =
        runScriptFile(scriptPath(), std::move(records), context().programFolder());
    if (!number) {
        KESTREL_LOG("The inventory number was not generated");
        return false;
    }
    KESTREL_LOG("generated number: " + *number);
    // Set after the records were collected, so the script sees the number column as it was before.
    setColumnValue(col(schema::colInventoryNumber), *number);
    return true;
}

bool AddUpdater::assignDocument(const std::string& category, const std::string& operationType) {
    if (correction())
        return true;
    return tavelon::assets::assignDocument(*this, category, operationType);
}

// The date is cleared first, so each early return leaves it null. With 1200.00 accumulated and
// 1200.00 initial value it takes the last calculation date; with 1199.99 accumulated it stays
// null.
void AddUpdater::setFullDepreciationDate() {
    const std::string full = col(schema::colFullDepreciationDate);
    const std::string accumulated = col(schema::colAccumulated);
    const std::string initial = col(schema::colInitialValue);
    const std::string last = col(schema::colLastCalculationDate);
    clearColumnValue(full);
    if (!columnValueAssigned(accumulated) || !columnValueAssigned(initial))
        return;
    // Compared as money, not as doubles, so a difference below a hundredth in the binary value
    // does not hide equality.
    TMoney a;
    a.fromDouble(columnValueAsDouble(accumulated));
    TMoney b;
    b.fromDouble(columnValueAsDouble(initial));
    if (a == b && columnValueAssigned(last))
        setColumnValue(full, columnValueAsDate(last));
}

void AddUpdater::setDepreciationParametersModifyType(kestrel::TUpdaterModifyType type) {
    for (const char* column : kDepreciationParameters)
        setColumnModifyType(column, type);
}

void AddUpdater::setSourceColumnsModifyType(kestrel::TUpdaterModifyType type) {
    setColumnModifyType("Zrodlo Finans.", type);
    setColumnModifyType("Dostawca", type);
}

TMoney thirtyPercent(const TMoney& amount) {
    // floor(count × 0.3 + 0.5) in whole hundredths, without a double in between.
    const std::int64_t scaled = amount.count() * 30 + 50;
    std::int64_t count = scaled / 100;
    // Integer division cuts toward zero, so a negative remainder needs one step down to make a
    // floor. For -0.07 the scaled value is -160, which divides to -1 and is lowered to -2, or
    // -0.02.
    if (scaled % 100 < 0)
        --count;
    return TMoney::fromCount(count);
}

namespace {

bool isDegressive(const std::string& method) {
    return method == schema::methodDegressive || method == schema::methodDegressive30;
}

} // namespace

// Clears before it fills, so a change to a method that is not degressive leaves no base from an
// earlier setting. Under a degressive method an initial value of 5000 gives a base of 5000;
// without an initial value the base stays empty.
void fillDegressiveBase(kestrel::ITableUpdater& operation) {
    operation.clearColumnValue(col(schema::colDegressiveBase));
    if (isDegressive(operation.columnValueAsString(col(schema::colMethod))) &&
        operation.columnValueAssigned(col(schema::colInitialValue)))
        operation.setColumnValue(col(schema::colDegressiveBase),
                                 operation.columnValueAsDouble(col(schema::colInitialValue)));
    // Without balance valuation the balance columns are not touched at all.
    if (!isBalanceDepreciationOn())
        return;
    operation.clearColumnValue(col(schema::colDegressiveBaseBal));
    if (isDegressive(operation.columnValueAsString(col(schema::colMethodBal))) &&
        operation.columnValueAssigned(col(schema::colInitialValueBal)))
        operation.setColumnValue(col(schema::colDegressiveBaseBal),
                                 operation.columnValueAsDouble(col(schema::colInitialValueBal)));
}

void applyIntangibleRule(kestrel::ITableUpdater& operation) {
    // The comparison is with the category name as translated; another category keeps its symbol.
    if (operation.columnValueAsString(col(schema::colCategory)) ==
        kestrel::translate(col(schema::catIntangible)))
        operation.setColumnValue(col(schema::colClassSymbol), "000");
}

void AddUpdater::presetValue(const std::string& column, const std::string& value) {
    presets_.emplace_back(column, value);
}

// The order matters: old values go first, presets next, and the fixed values last, so a preset for
// one of the fixed columns is overwritten. The loan and status defaults repeat the constructor's
// because the clearing has removed them.
bool AddUpdater::run(const std::string& operationType) {
    RegisterContext& register_ = context();
    // A kept operation runs many times: nothing of the last run may reach this one.
    for (int i = 0; i < Columns().Count(); ++i)
        Columns().Items(i)->Value().clear();
    for (const auto& [column, value] : presets_)
        setColumnValue(column, value);
    // Dropped before the execution, so a cancelled or failed run does not pass its presets to the
    // next one.
    presets_.clear();
    setColumnValue(col(schema::colLoan), col(schema::loanBorrowed));
    setColumnValue(col(schema::colStatus), "nie wyróżniony");
    const std::string user = register_.userName();
    setColumnValue(col(schema::colOperationType), operationType);
    setColumnValue(col(schema::colModifiedBy), user);
    setColumnValue(col(schema::colDataSource), user);

    // The script may have come or gone since the operation was made.
    std::error_code error;
    scriptThisRun_ =
        scriptNumbering_ && !correction() && std::filesystem::exists(scriptPath(), error);
    // Set in both directions: a script that has gone gives the column back to the dialog, and one
    // that has appeared takes it over.
    if (scriptNumbering_)
        setColumnModifyType(col(schema::colInventoryNumber),
                            scriptThisRun_ ? mtDirectValue : dialogType());

    // 0 means written and 2 a failure the user has to be told about; other codes end the run
    // without a message here.
    const int result = executeInTransaction();
    if (result == 0) {
        // The register shows the item just added, not the one it stood on.
        register_.refreshMainWindowOn(columnValueAsString(col(schema::colItemId)));
        return true;
    }
    if (result == 2)
        platform::Prompter::current().message(platform::MessageKind::Information, "Tavelon",
                                              kAddProblem);
    return false;
}

} // namespace tavelon::assets
