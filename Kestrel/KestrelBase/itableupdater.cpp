// The table updater: its units and columns, and Execute with its steps (key, values, dates,
// numbers, history) against the program's connection.
#include "itableupdater.h"
#include "itableupdater_internal.h"

#include "Kestrel/KestrelBase/iaccessmanager.h"
#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/itranslation.h"
#include "Kestrel/KestrelBase/texception.h"
#include "platform/lock_wait.h"
#include "platform/progress.h"
#include "platform/row_changes.h"
#include "platform/sql_text.h"
#include "platform/utf8_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <vector>

namespace tavelon::kestrel {

using updater_detail::inDialog;
using updater_detail::sameValue;

namespace {

// A field of a stored row into a value. Dates and times keep their kind, so that a time is
// written back as a time.
void assignFromField(TASValue& target, const TField& field, TFieldType type) {
    // The kind comes from two sources: the cell must really hold a date or time, and the column's
    // defined type then says which half counts. A timestamp cell in an ftTime column is stored as
    // a time; the same cell with ftUnknown falls through to the plain variant, as does a text cell
    // in a date column.
    const odbc::CellType cell = field.value().type();
    const bool temporal = cell == odbc::CellType::Date || cell == odbc::CellType::Time ||
                          cell == odbc::CellType::Timestamp;
    if (temporal && type == ftTime)
        target.setTime(field.AsDateTime());
    else if (temporal && type == ftDate)
        target.setDate(field.AsDateTime());
    else
        target.setVariant(field.AsVariant());
}

// Every column of the data set's current row, as text, in the order of the columns.
std::vector<std::pair<std::string, std::optional<std::string>>> rowVersion(const TDataSet& row) {
    // StillAsRead compares two of these lists with ==, so names, order and values must all match.
    // The list covers columns that no unit has, so a change made there by someone else counts too.
    // NULL is kept apart from empty text: a column going from NULL to '' is a change.
    std::vector<std::pair<std::string, std::optional<std::string>>> version;
    for (int i = 0; i < row.FieldCount(); ++i) {
        const TField& field = row.Fields(i);
        version.emplace_back(field.FieldName(),
                             field.IsNull() ? std::nullopt : std::optional(field.AsString()));
    }
    return version;
}

// Whether the unit's value is taken from the stored row of a modification.
bool readsStoredRow(const TTableUpdaterUnit& unit) {
    return unit.ModifyType == mtFromTable || unit.ModifyType == mtDirectFromTable;
}

// The stored row that the key's WHERE clause picks.
std::string storedRowSelect(const std::string& table, const std::string& where) {
    // The clause comes from KeyWhereClause, which already begins with the word WHERE.
    return "SELECT * FROM " + Literal(table) + " " + where;
}

} // namespace

namespace updater_detail {

bool sameValue(const TASValue& a, const TASValue& b, TFieldType type) {
    // Two unset values are equal, but an unset value differs from any set one, an empty text
    // included.
    if (a.isSet() != b.isSet())
        return false;
    if (!a.isSet())
        return true;
    try {
        // Numbers are compared as numbers, so 1.5 and 1.50 are equal even if their texts differ.
        // Dates and times compare just the half that the column keeps, so a time of day attached
        // to an ftDate value makes no difference. Other types go straight to the text comparison
        // below.
        switch (type) {
        case ftSmallint:
        case ftInteger:
        case ftWord:
        case ftFloat:
        case ftCurrency:
        case ftBCD:
        case ftAutoInc:
            return a.asFloat() == b.asFloat();
        case ftDate:
            return a.asDateTime().datePart() == b.asDateTime().datePart();
        case ftTime:
            return a.asDateTime().timePart() == b.asDateTime().timePart();
        default:
            break;
        }
    } catch (const std::exception&) {
        // Not both of the column's type: compared as texts.
    }
    return a.asString() == b.asString();
}

} // namespace updater_detail

bool tableExists(const std::string& table) {
    IDatabase* database = IDatabase::global();
    // The name becomes part of the statement's text, so it is checked before it is used. False
    // therefore has several causes: no database, a refused name, or a query that could not be
    // opened for whatever reason.
    if (!database || !platform::isSafeName(table))
        return false;
    // Its columns, not its rows: the answer is the same whatever the table holds.
    return database->openRowQuery("SELECT * FROM " + Literal(table) + " WHERE 1=0") != nullptr;
}

// --- TTableUpdaterUnit ---

TTableUpdaterUnit::TTableUpdaterUnit(TCollection* collection)
    : TASCollectionItem(collection) {}

TTableUpdaterUnit::~TTableUpdaterUnit() {
    KESTREL_LOG("TTableUpdaterUnit::~TTableUpdaterUnit()");
}

// Turns a column definition into a unit that can write that column. ModifyType is touched for
// calculated and auto-number columns alone; for the others it stays as it was.
void TTableUpdaterUnit::Assign(const TPersistent& source) {
    const auto* definition = dynamic_cast<const TASTableColumnDef*>(&source);
    if (!definition) {
        // Only column definitions make columns; the class library refuses the rest.
        TCollectionItem::Assign(source);
        return;
    }
    setDisplayName(definition->DisplayName());
    setAlias(definition->alias());
    // definitionOf searches the table definition with this name, while statements use the unit's
    // DisplayName. The two start out equal. If NativeColumn no longer matches a definition,
    // keyConstants throws.
    NativeColumn = definition->DisplayName();
    if (definition->calculated())
        ModifyType = mtNone;
    // Tested after the calculated case, so a column that is both ends as mtAutoInc and is numbered
    // on insert instead of being left out.
    if (definition->type == ftAutoInc)
        ModifyType = mtAutoInc;
}

// --- ITableUpdater ---

ITableUpdater::ITableUpdater(TComponent* owner)
    : TComponent(owner)
    , columns_(std::make_unique<TtASCollection<TTableUpdaterUnit>>(this)) {
    // Runs for every updater constructed, and is skipped when the program has no access manager.
    if (IAccessManager* access = IAccessManager::global()) {
        access->registerGroup("System", "Funkcje administracyjne");
        access->registerObject("Funkcje administracyjne", "Uzupełnianie tabel pomocnicznych",
                               nullptr, "");
    }
}

ITableUpdater::~ITableUpdater() {
    KESTREL_LOG("ITableUpdater::~ITableUpdater()");
    // The definition is merely let go of, not deleted: the updater does not own it. The units do
    // belong to the updater and are destroyed on the next line.
    SetTableDef(nullptr);
    columns_.reset();
}

void ITableUpdater::SetTableDef(ITableDefinition* definition) {
    tableDef_ = definition;
    // Units are made from the definition only while there are none. Setting a second definition
    // keeps the existing units, so their NativeColumn names must exist in the new one; use
    // SetColumns to replace them. Passing null clears the pointer and leaves the units alone.
    if (definition && columns_->Count() == 0)
        columns_->Assign(definition->columns());
}

void ITableUpdater::SetColumns(const TCollection& columns) {
    columns_->Assign(columns);
}

TTableUpdaterUnit* ITableUpdater::column(const std::string& name) const {
    // An unknown name is logged and gives null, not an exception. The setters built on this then
    // do nothing, so a misspelt column name shows up as a value that was never set, with the log
    // as the sole trace.
    TTableUpdaterUnit* unit = findByAlias(*columns_, name);
    if (!unit)
        KESTREL_LOG("Warning: column " + name + " not exist");
    return unit;
}

void ITableUpdater::setColumnModifyType(const std::string& name, TUpdaterModifyType type) {
    if (TTableUpdaterUnit* unit = column(name))
        unit->ModifyType = type;
}

void ITableUpdater::clearColumnValue(const std::string& name) {
    if (TTableUpdaterUnit* unit = column(name))
        unit->Value().clear();
}

void ITableUpdater::setColumnValue(const std::string& name, const std::string& value) {
    if (TTableUpdaterUnit* unit = column(name))
        unit->Value().setString(value);
}

void ITableUpdater::setColumnValue(const std::string& name, const char* value) {
    // A null pointer is stored as empty text, since std::string must not be built from null.
    setColumnValue(name, std::string(value ? value : ""));
}

void ITableUpdater::setColumnValue(const std::string& name, int value) {
    if (TTableUpdaterUnit* unit = column(name))
        unit->Value().setInteger(value);
}

void ITableUpdater::setColumnValue(const std::string& name, double value) {
    if (TTableUpdaterUnit* unit = column(name))
        unit->Value().setFloat(value);
}

void ITableUpdater::setColumnValue(const std::string& name, const TDateTime& value) {
    if (TTableUpdaterUnit* unit = column(name))
        unit->Value().setDate(value);
}

bool ITableUpdater::columnValueAssigned(const std::string& name) const {
    const TTableUpdaterUnit* unit = column(name);
    // False both for an unset value and for an unknown column. The getters below answer with an
    // empty text, 0.0 or a zero date for an unknown column, so this is the way to tell such a
    // default from a real value.
    return unit && unit->Value().isSet();
}

std::string ITableUpdater::columnValueAsString(const std::string& name) const {
    const TTableUpdaterUnit* unit = column(name);
    return unit ? unit->Value().asString() : std::string();
}

double ITableUpdater::columnValueAsDouble(const std::string& name) const {
    const TTableUpdaterUnit* unit = column(name);
    return unit ? unit->Value().asFloat() : 0.0;
}

TDateTime ITableUpdater::columnValueAsDate(const std::string& name) const {
    const TTableUpdaterUnit* unit = column(name);
    return unit ? unit->Value().asDateTime() : TDateTime(0.0);
}

std::string ITableUpdater::keyValueAsString(const std::string& name) const {
    const TTableUpdaterUnit* unit = column(name);
    return unit ? unit->KeyValue().asString() : std::string();
}

// --- Execute and its steps ---

TASTableColumnDef* ITableUpdater::definitionOf(const TTableUpdaterUnit& unit) const {
    // Null when there is no table definition or no matching column. The callers differ: the key
    // checks skip such a unit, whereas keyConstants and InsertCurrDates throw, and the reading of
    // stored rows goes on with ftUnknown.
    return tableDef_ ? findByAlias(tableDef_->columns(), unit.NativeColumn) : nullptr;
}

bool ITableUpdater::hasKeyColumns() const {
    // Key columns are sought through the units, not in the definition directly: a primary key
    // column that has no unit is not seen here, and the table then counts as one without a key.
    for (int i = 0; i < columns_->Count(); ++i) {
        const TASTableColumnDef* definition = definitionOf(*columns_->Items(i));
        if (definition && definition->PrimaryKey)
            return true;
    }
    return false;
}

// Returns the first key column lacking a value, or null when every one has its value, so a key of
// several columns is usable only when complete. The choice of values must match keyConstants: with
// useCurrentValues a new value will do, otherwise just the key value counts.
const TTableUpdaterUnit* ITableUpdater::unsetKeyColumn(bool useCurrentValues) {
    for (int i = 0; i < columns_->Count(); ++i) {
        const TTableUpdaterUnit* unit = columns_->Items(i);
        const TASTableColumnDef* definition = definitionOf(*unit);
        if (!definition || !definition->PrimaryKey)
            continue;
        const bool set = (useCurrentValues && unit->Value().isSet()) || unit->KeyValue().isSet();
        if (!set)
            return unit;
    }
    return nullptr;
}

// Checks the key and tells the user what is wrong, so callers need no message of their own. The
// table definition must be set. Pass false to name the row as it is stored before the change, true
// to name it as it is after the write.
bool ITableUpdater::keyUsable(bool useCurrentValues) {
    const std::string& table = tableDef_->tableName();
    if (!hasKeyColumns()) {
        KESTREL_LOG("Table " + table + " has no primary key: the row cannot be named");
        showInfoBox("Tabela " + table +
                    " nie ma klucza głównego: nie można w niej zmienić, usunąć ani zapisać w "
                    "historii żadnego rekordu.");
        return false;
    }
    if (const TTableUpdaterUnit* unit = unsetKeyColumn(useCurrentValues)) {
        KESTREL_LOG("Key column " + unit->DisplayName() + " of table " + table + " has no value");
        showInfoBox("Nie można zapisać rekordu tabeli " + table +
                    ": brak wartości klucza głównego w kolumnie " + unit->DisplayName() + ".");
        return false;
    }
    return true;
}

// Returns 0 when done, 1 when the user cancelled and 2 on failure; another non-zero result set by
// a beforeModify handler is passed on as it is. With run false the values are asked for,
// calculated and checked, and an insert's automatic numbers are taken under their lock, but no
// statement of the operation is sent. A missing table definition or name throws instead.
int ITableUpdater::Execute(bool run) {
    // What the previous call learned about its row must not leak into this one: a version left in
    // readVersion_ would be compared with a different row.
    changedMeanwhile_ = false;
    readVersion_.reset();
    userChanged_.clear();
    if (!tableDef_)
        throw Exception("ITableUpdater::Insert: TableDef is NULL");
    if (tableDef_->tableName().empty())
        throw Exception("ITableUpdater::Insert: TableDef->TableName is empty");
    try {
        // Only a number that cannot be written is turned into a result here; other exceptions
        // reach the caller.
        return executeSteps(run);
    } catch (const platform::NumberNotWritable& e) {
        // Refused while its statement was built: that statement never ran, and what ran before
        // it is the caller's transaction to roll back.
        KESTREL_LOG("ITableUpdater::Execute: " + std::string(e.what()));
        showInfoBox("Nie można zapisać rekordu tabeli " + tableDef_->tableName() +
                    ": serwer bazy danych nie przyjmuje wartości, która nie jest liczbą "
                    "skończoną (NaN, nieskończoność).");
        return 2;
    }
}

int ITableUpdater::executeSteps(bool run) {
    const bool changesStoredRow = UpdateKind == ukModify || UpdateKind == ukDelete;
    const bool copiesHistory =
        UpdateKind != ukDelete && useHistory_ && tableDef_->historyTableDef() != nullptr;
    // Without a key neither the stored row nor the history copy can be found: refuse before
    // anything is written.
    if ((changesStoredRow || copiesHistory) && !hasKeyColumns()) {
        // Called for its message: with no key columns it takes its first branch. Just the
        // existence of key columns is tested at this point, because a new row's key may be an
        // automatic number that is given later; writeChecked tests the values.
        keyUsable(false);
        return 2;
    }

    // The key data source is optional. Without one, the key values must have been set by the
    // caller before Execute, and the check below refuses the operation if one is absent. The key
    // has to be complete before FillFieldValues, which finds the stored row with it.
    if (changesStoredRow && KeyDataSource) {
        if (!FillKeyValues()) {
            KESTREL_LOG("Error filling key values");
            return 2;
        }
    }
    if (changesStoredRow && !keyUsable(false))
        return 2;
    if (UpdateKind == ukModify) {
        if (!FillFieldValues()) {
            KESTREL_LOG("Error filling field values");
            return 2;
        }
        // Sent even when no unit needed the stored row. It comes before the dialog, so values that
        // handlers derive here are already there when the dialog opens.
        KESTREL_EMIT(fieldValuesFilled);
    }

    const bool withDialog = UpdateKind != ukDelete && HasDialogUnits();
    // One round normally suffices. If someone else commits a new version while the dialog is open,
    // writeChecked returns -1 and the dialog opens again over that version. On the second round
    // the row is compared with the version noted in the first, and within a transaction the lock
    // taken then keeps others from changing it again.
    for (;;) {
        if (const int asked = askAndCheck(withDialog); asked != 0)
            return asked;
        if (!run)
            return 0;
        // A version another user committed since the dialog opened is taken into the dialog,
        // which asks again with the user's own changes still in it.
        if (const int written = writeChecked(); written >= 0)
            return written;
    }
}

// Returns 0 when the record may be written, otherwise the result for Execute. The dates and
// calculations follow the dialog so that they work from what was entered. All of it repeats when
// VerifyValues refuses the record, so OnCalculate and beforeModify handlers must bear being run
// several times. A deletion goes through beforeModify alone.
int ITableUpdater::askAndCheck(bool withDialog) {
    for (;;) {
        if (UpdateKind != ukDelete) {
            if (withDialog && !Dialog())
                return 1;
            InsertCurrDates();
            if (!CalculateAll()) {
                KESTREL_LOG("Error calculating all");
                return 2;
            }
        }
        TUpdaterResult result = 0;
        // Cleared just before the handlers run, so that a 2 from them becomes 1 only if a lock
        // wait was cancelled during their work, not because of an earlier one.
        waitCancelled_ = false;
        KESTREL_EMIT_1(beforeModify, result);
        if (result != 0)
            return result == 2 && waitCancelled_ ? 1 : result;
        // Refused values send the user back to the dialog. Without a dialog nobody could correct
        // them and the loop would not end, so the check is tied to withDialog.
        if (withDialog && !VerifyValues())
            continue;
        break;
    }
    // The numbers' lock holds every other writer of the table until the transaction ends:
    // taken only for a record that passed its check, never while its dialog is open again.
    if (UpdateKind == ukInsert && !InsertAutoIncValues())
        return waitCancelled_ ? 1 : 2;
    return 0;
}

ITableUpdater::LockTaken ITableUpdater::takeLock(IDatabase& database, const std::string& statement,
                                                 const std::string& held) {
    // StillAsRead and InsertAutoIncValues answer with a plain bool; this flag lets their callers
    // tell a wait that the user cancelled (1) from a failure (2).
    waitCancelled_ = false;
    switch (database.takeLock({statement, tableDef_->tableName(), caption_, held},
                              platform::ProgressSink::current())) {
    case IDatabase::LockResult::taken:
        return LockTaken::yes;
    case IDatabase::LockResult::cancelled:
        waitCancelled_ = true;
        showInfoBox(platform::lockWaitCancelled(held));
        return LockTaken::cancelled;
    case IDatabase::LockResult::failed:
        break;
    }
    // A cancelled wait has already been reported to the user above; a failed one has not, so its
    // message is left to the caller.
    return LockTaken::failed;
}

// Returns 0 when written, 1 when a wait was cancelled, 2 on failure and -1 when the dialog must
// ask again. The order matters: the row is checked and locked before the statement, and the
// history copy follows it because it reads the row back from the table. After a 2 the statement
// may already have run, so the caller must roll back.
int ITableUpdater::writeChecked() {
    const bool changesStoredRow = UpdateKind == ukModify || UpdateKind == ukDelete;
    const bool copiesHistory =
        UpdateKind != ukDelete && useHistory_ && tableDef_->historyTableDef() != nullptr;
    // A handler may have changed the key values since they were checked; and the history copy
    // of a new row needs its key before the row is written.
    if (changesStoredRow && !keyUsable(false))
        return 2;
    if (copiesHistory && !keyUsable(true))
        return 2;
    IDatabase* database = IDatabase::global();
    if (!database) {
        KESTREL_LOG("ITableUpdater::Execute: no database");
        return 2;
    }
    // The values to write were derived from the row as read before the dialog: a version
    // committed by someone else since then would be overwritten and lost.
    askAgain_ = false;
    waitCancelled_ = false;
    // Read from the left: ask again (-1), then cancelled (1), and everything else is a failure
    // (2). Deletions skip this check, so a row that has gone is noticed for them by the row count
    // below.
    if (UpdateKind == ukModify && !StillAsRead())
        return askAgain_ ? -1 : waitCancelled_ ? 1 : 2;
    // Starts at -1 so that the test below reacts to a reported count of zero and not to the
    // initial value.
    std::int64_t rows = -1;
    if (!database->execQuery(statement(), &rows))
        return 2;
    if (changesStoredRow && rows == 0) {
        // Someone else deleted the row, or changed its key, since it was read.
        KESTREL_LOG("The statement touched no row of " + tableDef_->tableName());
        changedMeanwhile_ = true;
        showInfoBox(
            std::string(UpdateKind == ukModify ? "Nie zmieniono rekordu" : "Nie usunięto rekordu") +
            " tabeli " + tableDef_->tableName() +
            ": nie ma go już w tabeli (mógł go zmienić lub usunąć inny użytkownik).");
        return 2;
    }
    if (copiesHistory && !CopyToHistory())
        return 2;
    KESTREL_EMIT(updateCompleted);
    return 0;
}

// Builds all three lists in one pass and uses those that the operation needs. Units a=1 and b=2
// give the names a,b, the values 1,2 and the assignments a=1,b=2. Units of type mtNone are left
// out, and a modification also leaves out mtAutoInc, so a row keeps the number it got when
// inserted.
std::string ITableUpdater::statement() {
    const std::string table = Literal(tableDef_->tableName());
    std::string names;
    std::string values;
    std::string assignments;
    for (int i = 0; i < columns_->Count(); ++i) {
        const TTableUpdaterUnit* unit = columns_->Items(i);
        if (unit->ModifyType == mtNone || (UpdateKind == ukModify && unit->ModifyType == mtAutoInc))
            continue;
        const std::string name = Literal(unit->DisplayName());
        const std::string value = unit->Value().asSqlString();
        // The three lists grow together, so one test for a first entry serves for the commas of
        // all of them.
        if (!names.empty()) {
            names += ",";
            values += ",";
            assignments += ",";
        }
        names += name;
        values += value;
        assignments += name + "=" + value;
    }
    switch (UpdateKind) {
    case ukModify:
        // The row is named by its old key even when the key itself is changed: with key value 5
        // and new value 7, the SET part writes 7 and the WHERE part looks for 5.
        return "UPDATE " + table + " SET " + assignments + " " + KeyWhereClause(false);
    case ukInsert:
        return "INSERT INTO " + table + "(" + names + ") VALUES (" + values + ")";
    case ukDelete:
        return "DELETE FROM " + table + " " + KeyWhereClause(false);
    }
    return {};
}

std::string ITableUpdater::KeyWhereClause(bool useCurrentValues) {
    return "WHERE " + platform::keyCondition(keyConstants(useCurrentValues));
}

// Gives one constant for each key column, in column order. Every unit needs a definition here, not
// just the key ones: a unit whose NativeColumn is unknown throws, because it could be a key
// column, and leaving it out would make the condition match more rows.
std::vector<platform::KeyConstant> ITableUpdater::keyConstants(bool useCurrentValues) {
    std::vector<platform::KeyConstant> keys;
    for (int i = 0; i < columns_->Count(); ++i) {
        const TTableUpdaterUnit* unit = columns_->Items(i);
        const TASTableColumnDef* definition = definitionOf(*unit);
        if (!definition)
            throw Exception("ITableUpdater::CreatePropDialog: Cannot find native column" +
                            unit->NativeColumn);
        if (!definition->PrimaryKey)
            continue;
        // After a change of the key from 5 to 7, true gives 7, the row as it now stands, and false
        // gives 5. If the new value is not set, the key value is used in both cases.
        const TASValue& value =
            useCurrentValues && unit->Value().isSet() ? unit->Value() : unit->KeyValue();
        keys.push_back({unit->DisplayName(), value.asSqlString()});
    }
    return keys;
}

// Takes the key from the current row of the key data set. Units with UseKeyDataSource off keep the
// key value that the caller gave them. Whether each key column ended up with a value is not judged
// here but by keyUsable, which executeSteps calls next.
bool ITableUpdater::FillKeyValues() {
    TDataSet* data = KeyDataSource ? KeyDataSource->DataSet() : nullptr;
    if (!data || data->IsEmpty())
        return false;
    for (int i = 0; i < columns_->Count(); ++i) {
        TTableUpdaterUnit* unit = columns_->Items(i);
        if (!unit->UseKeyDataSource)
            continue;
        const TASTableColumnDef* definition = definitionOf(*unit);
        if (!definition)
            throw Exception("ITableUpdater::FillKeyValues(): Cannot find native column" +
                            unit->NativeColumn);
        if (!definition->PrimaryKey)
            continue;
        // The data set is searched by the definition's column name, not by the unit's own name.
        const TField* field = data->FindField(definition->DisplayName());
        if (!field) {
            KESTREL_LOG("Key field " + definition->DisplayName() +
                        " is missing from the key data set");
            return false;
        }
        assignFromField(unit->KeyValue(), *field, definition->type);
    }
    return true;
}

bool ITableUpdater::FillFieldValues() {
    readVersion_.reset();
    readValues_.clear();
    // Tells whether some unit depends on the stored row. If so, failing to read it fails the
    // operation. If the row is wanted just for the later comparison, the operation goes on without
    // it: readVersion_ stays empty and StillAsRead then has nothing to compare.
    bool reads = false;
    for (int i = 0; i < columns_->Count() && !reads; ++i)
        reads = readsStoredRow(*columns_->Items(i));
    // What is written after a dialog was decided from the row as it stood when the dialog
    // opened: that version is kept to check the row against before writing.
    if (!reads && !HasDialogUnits())
        return true;
    IDatabase* database = IDatabase::global();
    if (!database) {
        KESTREL_LOG("ITableUpdater::FillFieldValues: no database");
        return !reads;
    }
    std::unique_ptr<TmQuery> query =
        database->openRowQuery(storedRowSelect(tableDef_->tableName(), KeyWhereClause(false)));
    // Without the stored row the values to keep are unknown.
    if (!query)
        return !reads;
    if (!query->Eof()) {
        // Must come before the units are filled, while the query still stands on the row.
        noteReadRow(*query);
    } else if (UpdateKind == ukModify) {
        // Nothing to change: said before any dialog asks for the change.
        KESTREL_LOG("The row of " + tableDef_->tableName() + " is gone");
        changedMeanwhile_ = true;
        showInfoBox(kRemovedMeanwhile);
        return false;
    }
    for (int i = 0; i < columns_->Count(); ++i) {
        TTableUpdaterUnit* unit = columns_->Items(i);
        if (!readsStoredRow(*unit))
            continue;
        if (query->Eof()) {
            unit->Value().setVariant(Variant());
            continue;
        }
        const TField* field = query->FindField(unit->DisplayName());
        if (!field) {
            KESTREL_LOG("Column " + unit->DisplayName() + " is missing from the stored row");
            return false;
        }
        const TASTableColumnDef* definition = definitionOf(*unit);
        assignFromField(unit->Value(), *field, definition ? definition->type : ftUnknown);
    }
    return true;
}

bool ITableUpdater::StillAsRead() {
    // No version was noted, so there is nothing to compare and the write goes ahead.
    if (!readVersion_)
        return true;
    IDatabase* database = IDatabase::global();
    if (!database)
        return false;
    if (!database->InTransaction())
        KESTREL_LOG("ITableUpdater::StillAsRead: no transaction holds the row's lock");
    const ISqlUnifier* dialect = database->sqlUnifier();
    const std::string where = KeyWhereClause(false);
    // Another user's operation on the row holds this one up until it ends: the wait is shown
    // with its Cancel; the row is then read under its lock, kept until the transaction ends.
    if (dialect && database->InTransaction() &&
        takeLock(*database, dialect->lockedRows(tableDef_->tableName(), where), "tego rekordu") !=
            LockTaken::yes)
        return false;
    // The row is read again rather than trusting anything seen earlier: the wait above may have
    // ended with another user's commit, and this read shows the result. A server without a dialect
    // gets the plain SELECT, which takes no lock.
    std::unique_ptr<TmQuery> row =
        database->openRowQuery(dialect ? dialect->lockedRows(tableDef_->tableName(), where)
                                       : storedRowSelect(tableDef_->tableName(), where));
    if (!row)
        return false;
    if (!row->Eof() && rowVersion(*row) == *readVersion_)
        return true;
    // Set whether the row was changed or deleted, and also when the dialog is going to ask again.
    changedMeanwhile_ = true;
    // Asking again makes sense only while the row exists; a deleted one ends with the message
    // below.
    if (!row->Eof() && UpdateKind == ukModify && HasDialogUnits()) {
        // The user's work stays: the dialog asks again over the newer version. The row's lock
        // is kept meanwhile, as the document number's is.
        KESTREL_LOG("The row of " + tableDef_->tableName() +
                    " changed after it was read: the dialog asks again over the new version");
        takeNewerRow(*row);
        askAgain_ = true;
        return false;
    }
    KESTREL_LOG("The row of " + tableDef_->tableName() +
                (row->Eof() ? " was deleted" : " changed") +
                " after it was read: the change is not written");
    showInfoBox(row->Eof() ? kRemovedMeanwhile : kChangedMeanwhile);
    return false;
}

// Keeps the row in two forms: readVersion_ holds the texts of all columns, to see whether anything
// changed, and readValues_ holds typed values under the units' names, to see which unit's column
// changed. Units without a column in the row get no entry, and takeNewerRow passes over them.
void ITableUpdater::noteReadRow(const TDataSet& row) {
    readVersion_ = rowVersion(row);
    readValues_.clear();
    for (int i = 0; i < columns_->Count(); ++i) {
        const TTableUpdaterUnit* unit = columns_->Items(i);
        const TField* field = row.FindField(unit->DisplayName());
        if (!field)
            continue;
        const TASTableColumnDef* definition = definitionOf(*unit);
        assignFromField(readValues_[unit->DisplayName()], *field,
                        definition ? definition->type : ftUnknown);
    }
}

// Say the price was read as 10, the user entered 12 and someone else stored 11. The 12 is put
// aside, a unit that reads the stored row takes 11, the fieldValuesFilled handlers work from 11,
// and then 12 is put back. The message gets 10 as before, 11 as after and 12 as yours.
void ITableUpdater::takeNewerRow(const TDataSet& row) {
    std::vector<platform::ColumnChange> changes;
    // What the user changed in the dialog stays over whatever the newer version holds.
    std::map<std::string, TASValue> yours;
    for (int i = 0; i < columns_->Count(); ++i) {
        TTableUpdaterUnit* unit = columns_->Items(i);
        // Copied before the unit is overwritten further down in this same pass; afterwards the
        // user's entry would be gone.
        if (userChanged_.count(unit->DisplayName()))
            yours[unit->DisplayName()].Assign(unit->Value());
        const TField* field = row.FindField(unit->DisplayName());
        const auto read = readValues_.find(unit->DisplayName());
        if (!field || read == readValues_.end())
            continue;
        const TASTableColumnDef* definition = definitionOf(*unit);
        const TFieldType type = definition ? definition->type : ftUnknown;
        TASValue newer;
        assignFromField(newer, *field, type);
        // Every column read from the row starts again from the newer version, as if the
        // dialog had opened on it; the operation's own handlers derive theirs from it below.
        if (readsStoredRow(*unit))
            unit->SetValue(newer);
        // Columns whose value is the same are not listed for the user. The list can end up empty,
        // when the change lies in a column that has no unit.
        if (sameValue(read->second, newer, type))
            continue;
        platform::ColumnChange change;
        change.column = unit->DisplayName();
        change.number = definition && definition->number();
        if (readVersion_) {
            // Searched by the field's own name, because that is the name rowVersion stored. The
            // text shown as the old value is thus the one read from the row, not one formatted
            // from the typed value.
            const auto before =
                std::find_if(readVersion_->begin(), readVersion_->end(), [&](const auto& column) {
                    return column.first == field->FieldName();
                });
            if (before != readVersion_->end())
                change.before = before->second;
        }
        change.after = field->IsNull() ? std::nullopt : std::optional(field->AsString());
        changes.push_back(std::move(change));
    }
    // Not before the loop has ended, as the loop still needs the old version and values. From here
    // on the newer row is the one that the next StillAsRead compares with.
    noteReadRow(row);
    KESTREL_EMIT(fieldValuesFilled);
    // Restored after the handlers have run, so that nothing they derive replaces what the user
    // entered.
    for (const auto& [name, value] : yours)
        if (TTableUpdaterUnit* unit = findByAlias(*columns_, name))
            unit->SetValue(value);
    // Just the columns changed on both sides get the user's value beside the other two.
    for (platform::ColumnChange& change : changes)
        if (const auto kept = yours.find(change.column); kept != yours.end())
            change.yours = kept->second.asString();
    showInfoBox(platform::changedMeanwhileText(kChangedMeanwhileAsked, changes));
}

void ITableUpdater::InsertCurrDates() {
    // One moment for every stamp of the row, read as it is written, after its dialog.
    std::optional<TDateTime> now;
    for (int i = 0; i < columns_->Count(); ++i) {
        TTableUpdaterUnit* unit = columns_->Items(i);
        if (unit->ModifyType != mtCurrDate)
            continue;
        const TASTableColumnDef* definition = definitionOf(*unit);
        if (!definition)
            throw Exception("ITableUpdater::CreatePropDialog: Cannot find native column" +
                            unit->NativeColumn);
        // Other types, a combined date and time included, are refused as an error in the set-up of
        // the columns.
        if (definition->type != ftDate && definition->type != ftTime)
            throw Exception("ITableUpdater::InsertCurrDates: Unit type must be Date or Time for "
                            "mtCurrDate modify type");
        IDatabase* database = IDatabase::global();
        if (!database) {
            KESTREL_LOG("ITableUpdater::InsertCurrDates: no database");
            unit->Value().clear();
            continue;
        }
        if (!now)
            now = database->serverNow();
        if (definition->type == ftDate)
            unit->Value().setDate(now->isValid() ? now->datePart() : TDateTime());
        else
            unit->Value().setTime(now->isValid() ? now->timePart() : TDateTime());
    }
}

// Gives each mtAutoInc column the largest stored number plus one: with 41 in the table the new row
// gets 42. The maximum has to be read after the lock is taken, or two writers could both read 41.
// These numbers are set last, so neither the calculations nor beforeModify see them.
bool ITableUpdater::InsertAutoIncValues() {
    const std::string& table = tableDef_->tableName();
    bool locked = false;
    for (int i = 0; i < columns_->Count(); ++i) {
        TTableUpdaterUnit* unit = columns_->Items(i);
        if (unit->ModifyType != mtAutoInc)
            continue;
        IDatabase* database = IDatabase::global();
        if (!database) {
            KESTREL_LOG("ITableUpdater::InsertAutoIncValues: no database");
            return false;
        }
        const std::string failure = "Nie udało się nadać kolejnego numeru w kolumnie " +
                                    unit->DisplayName() + " tabeli " + table + ".";
        // One lock serves all automatic columns of the row.
        if (!locked) {
            // Two users must never get the same number: the table stays locked for other
            // writers until the caller's transaction ends.
            if (!database->InTransaction())
                throw Exception("ITableUpdater::InsertAutoIncValues: automatic numbers of " +
                                table + " need the caller's transaction");
            const ISqlUnifier* dialect = database->sqlUnifier();
            const std::string lock = dialect ? dialect->lockTable(table) : std::string();
            if (lock.empty()) {
                KESTREL_LOG("No table lock statement for this server: numbers of " + table +
                            " are taken without one");
            } else if (const LockTaken taken = takeLock(*database, lock, "tabeli " + table);
                       taken != LockTaken::yes) {
                // A cancelled wait was already reported by takeLock; a second message would call
                // it a failure.
                if (taken == LockTaken::failed)
                    showInfoBox(failure);
                return false;
            }
            locked = true;
        }
        std::unique_ptr<TmQuery> query = database->openRowQuery(
            "SELECT MAX(" + Literal(unit->DisplayName()) + ") FROM " + Literal(table));
        if (!query || query->FieldCount() == 0) {
            showInfoBox(failure);
            return false;
        }
        int largest = 0;
        // The column may hold something that does not convert to a whole number; the insert is
        // then refused instead of starting again from 1.
        try {
            largest = query->Eof() ? 0 : query->Fields(0).AsInteger();
        } catch (const std::exception& e) {
            KESTREL_LOG(std::string("The largest number is no whole number: ") + e.what());
            showInfoBox(failure);
            return false;
        }
        query.reset();
        unit->Value().setInteger(largest + 1);
    }
    return true;
}

bool ITableUpdater::CalculateAll() {
    // Handlers run in column order, so one can build on the results of the columns before it. The
    // first to return false ends the operation, and the columns after it are not calculated.
    for (int i = 0; i < columns_->Count(); ++i) {
        TTableUpdaterUnit* unit = columns_->Items(i);
        if (unit->OnCalculate && !unit->OnCalculate(unit))
            return false;
    }
    return true;
}

bool ITableUpdater::HasDialogUnits() {
    for (int i = 0; i < columns_->Count(); ++i)
        if (inDialog(columns_->Items(i)->ModifyType))
            return true;
    return false;
}

// Copies the row from the table inside the database, not from the units, so it must run after the
// statement in writeChecked. The assertions state what the caller has to ensure: an insert or a
// modification, and a table that has a history definition.
bool ITableUpdater::CopyToHistory() {
    if (UpdateKind != ukInsert && UpdateKind != ukModify)
        assertionFailed(__FILE__, __LINE__, "FUpdateKind==ukInsert||FUpdateKind==ukModify");
    if (!tableDef_)
        assertionFailed(__FILE__, __LINE__, "FTableDef!=NULL");
    if (!tableDef_->historyTableDef())
        assertionFailed(__FILE__, __LINE__, "FTableDef->historyTableDef()!=NULL");
    // The history is the register of documents: a copy that cannot be made fails the whole
    // operation, and the caller rolls it back.
    const std::string history = tableDef_->historyTableDef()->tableName();
    const std::string failure = "Nie udało się zapisać rekordu tabeli " + tableDef_->tableName() +
                                " w tabeli historii " + history + ".";
    if (!keyUsable(true))
        return false;
    IDatabase* database = IDatabase::global();
    std::int64_t rows = -1;
    // The row is sought by its current key: if the statement just changed the key from 5 to 7,
    // only 7 finds it.
    if (!database ||
        !database->execQuery(
            platform::rowHistoryCopy(history, tableDef_->tableName(), keyConstants(true)), &rows)) {
        showInfoBox(failure);
        return false;
    }
    // A copy statement that succeeds but matches no row has recorded nothing, so it counts as a
    // failure as well.
    if (rows == 0) {
        KESTREL_LOG("The history copy found no row in " + tableDef_->tableName());
        showInfoBox(failure);
        return false;
    }
    return true;
}

} // namespace tavelon::kestrel
