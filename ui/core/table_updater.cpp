/*
 * Writes records of one table: a run of execute() inserts, modifies or deletes them, asking the
 * user through a dialog or a question where one is needed. The public class stores the settings
 * and forwards to ImplementationWIP, which keeps one TableUpdaterUnit per column with its value,
 * key value and modify type. For each record prepareRecord() gathers keys and values,
 * buildStatement() turns the units into SQL, and updateRecord() checks the row, runs the statement
 * and carries the change into the history table. Results are 0 for done, 1 for cancelled by the
 * user and 2 for failed; a nonzero result set by a signal's listener is passed on unchanged. The
 * kind, key query and target rows must be set before execute().
 */
#include "ui/core/table_updater.h"

#include "platform/lock_wait.h"
#include "platform/odbc/connection.h"
#include "platform/progress.h"
#include "platform/prompter.h"
#include "platform/row_changes.h"
#include "platform/sql_text.h"
#include "ui/core/database.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_updater_wip.h"
#include "ui/core/text_helpers.h"
#include "ui/core/wx_utf8.h"

#include <wx/intl.h>
#include <wx/log.h>

#include <algorithm>
#include <charconv>

namespace tavelon::ui {

// value is what gets written, keyValue is what finds the row as it stands. They are separate so
// that a modification can change the key itself: value 9 with keyValue 7 sets the key to 9 in the
// row where it is 7.
struct TableUpdaterUnit::Implementation {
    wxString nativeColumn;
    UpdaterModifyType modifyType = mtFromTable;
    wxVariant value;
    wxVariant keyValue;
    // When false, fillKeyValues() skips this unit and the key value set by the caller stays in
    // force.
    bool useKeyDataSource = true;
};

TableUpdaterUnit::TableUpdaterUnit() {
    d_.create();
}

// A calculated column is left out of every statement even when its type is ftAutoInc, because that
// test comes first. Columns that are neither keep mtFromTable, which means they appear in the
// dialog unless the caller picks another type.
TableUpdaterUnit::TableUpdaterUnit(const TableColumnDef& column)
    : CollectionItem(column.displayName(), column.alias()) {
    // Links the unit to its column definition: columnDef() searches by this name, while the SQL
    // text uses the unit's display name.
    d_.create().nativeColumn = column.displayName();
    if (column.calculated())
        d_->modifyType = mtNone;
    else if (column.type() == ftAutoInc)
        d_->modifyType = mtAutoInc;
}

TableUpdaterUnit::~TableUpdaterUnit() = default;

wxString TableUpdaterUnit::nativeColumn() const {
    return d_->nativeColumn;
}
void TableUpdaterUnit::setNativeColumn(const wxString& column) {
    d_->nativeColumn = column;
}
UpdaterModifyType TableUpdaterUnit::modifyType() const {
    return d_->modifyType;
}
void TableUpdaterUnit::setModifyType(UpdaterModifyType type) {
    d_->modifyType = type;
}
wxVariant TableUpdaterUnit::value() const {
    return d_->value;
}
void TableUpdaterUnit::setValue(const wxVariant& value) {
    d_->value = value;
}
wxVariant TableUpdaterUnit::keyValue() const {
    return d_->keyValue;
}
void TableUpdaterUnit::setKeyValue(const wxVariant& value) {
    d_->keyValue = value;
}
bool TableUpdaterUnit::useKeyDataSource() const {
    return d_->useKeyDataSource;
}
void TableUpdaterUnit::setUseKeyDataSource(bool use) {
    d_->useKeyDataSource = use;
}

namespace {

// The statement that takes the table's lock for numbering until the transaction ends; empty
// where the dialect takes it inside the MAX query itself or has no such statement.
wxString numberingLock(int dialect, const wxString& table) {
    switch (dialect) {
    case SqlUnifier::PostgreSql:
        // Conflicts with itself and with every writer; readers go on.
        return "LOCK TABLE " + Literal(table) + " IN SHARE ROW EXCLUSIVE MODE";
    case SqlUnifier::Oracle:
        // Oracle's plain queries still read under this lock; only other writers wait.
        return "LOCK TABLE " + Literal(table) + " IN EXCLUSIVE MODE";
    default:
        return wxString();
    }
}

// On SQL Server the hints make this very query take an exclusive lock on the table and hold it
// until the transaction ends, which is why numberingLock() has nothing to send there. The lock
// only protects the number inside a transaction; needsTransaction() asks for one whenever an
// insert has an mtAutoInc column.
wxString largestNumberQuery(int dialect, const wxString& column, const wxString& table) {
    wxString sql = "SELECT MAX(" + Literal(column) + ") FROM " + Literal(table);
    if (dialect == SqlUnifier::MsSqlServer)
        sql += " WITH (TABLOCKX, HOLDLOCK)";
    return sql;
}

// Every column of the query's current row, as text, in the order of the columns.
std::vector<std::pair<wxString, std::optional<wxString>>> rowVersion(const Query& row) {
    std::vector<std::pair<wxString, std::optional<wxString>>> version;
    for (unsigned i = 1; i <= row.columnsCount(); ++i) {
        const wxVariant value = row[i];
        // NULL becomes an empty optional, so a change from NULL to an empty text still counts as a
        // difference when two versions are compared.
        version.emplace_back(row.columnNameByNumber(i),
                             value.IsNull() ? std::nullopt : std::optional(value.MakeString()));
    }
    return version;
}

} // namespace

// Builds one unit per column, in the definition's order. The definition is only pointed to, so it
// must not be null and must outlive the updater. The units are built once: a later update() of the
// definition does not renew them.
TableUpdater::ImplementationWIP::ImplementationWIP(TableUpdater* owner, TableDefinition* tableDef)
    : owner(owner)
    , tableDef(tableDef) {
    const std::vector<TableColumnDef>& definitions = tableDef->columns();
    columns.reserve(definitions.size());
    for (const TableColumnDef& column : definitions)
        columns.emplace_back(column);
}

TableUpdater::ImplementationWIP::~ImplementationWIP() = default;

const TableColumnDef*
TableUpdater::ImplementationWIP::columnDef(const TableUpdaterUnit& unit) const {
    // Null when the definition has no such column; typeOf() then answers ftNone and isKey() false,
    // so the unit takes no part in finding rows.
    return findByAlias(tableDef->columns(), unit.nativeColumn());
}

FieldType TableUpdater::ImplementationWIP::typeOf(const TableUpdaterUnit& unit) const {
    const TableColumnDef* column = columnDef(unit);
    return column ? column->type() : ftNone;
}

bool TableUpdater::ImplementationWIP::isKey(const TableUpdaterUnit& unit) const {
    const TableColumnDef* column = columnDef(unit);
    return column && column->key();
}

// The title of the dialog, the question before a deletion and the text shown while waiting for a
// lock. With 0 or 1 target rows the single text is used as it stands; from 2 on the multi text is
// a format that receives the count, so a caller's own text needs exactly one %u.
wxString TableUpdater::ImplementationWIP::dialogCaption() const {
    const unsigned n = static_cast<unsigned>(targetRows.size());
    switch (kind) {
    case ukInsert:
        return singleText.empty() ? wxString(_("Add record")) : singleText;
    case ukModify:
        if (n < 2)
            return singleText.empty() ? wxString(_("Edit selected record")) : singleText;
        return wxString::Format(
            multiText.empty() ? wxString(_("Edit %u selected records")) : multiText, n);
    case ukDelete:
        if (n < 2)
            return singleText.empty() ? wxString(_("Delete selected record?")) : singleText;
        return wxString::Format(
            multiText.empty() ? wxString(_("Delete %u selected records?")) : multiText, n);
    }
    return wxString();
}

// mtFromTable counts too, and it is the default type, so an updater whose units were left alone
// opens a dialog for inserts and modifications.
bool TableUpdater::ImplementationWIP::hasDialogUnits() const {
    for (const TableUpdaterUnit& unit : columns)
        if (unit.modifyType() == mtWithDialog || unit.modifyType() == mtFromTable)
            return true;
    return false;
}

bool TableUpdater::ImplementationWIP::needsTransaction() const {
    if (useTransaction)
        return true;
    // The history copy or deletion is a second statement; without a transaction the record could
    // change while its history did not.
    if (useHistory && tableDef->historyTableDef())
        return true;
    // Several records succeed or fail together: when the third of five is refused, the first two
    // are rolled back.
    if (kind != ukInsert && keyQuery.isValid() && targetRows.size() > 1)
        return true;
    // The row's lock, taken before a modification is written, holds until the end of one.
    if (kind == ukModify)
        return true;
    // The number read by MAX stays free only while the table's lock lasts, from that query to the
    // end of the insert.
    if (kind == ukInsert)
        for (const TableUpdaterUnit& unit : columns)
            if (unit.modifyType() == mtAutoInc)
                return true;
    return false;
}

int TableUpdater::ImplementationWIP::execute() {
    owner->started.emit();
    Database& database = tableDef->database();
    // Checked before the question and the transaction, so a table without a key costs the user no
    // answer and leaves nothing to undo.
    if (kind != ukInsert && !tableDef->keyExists()) {
        // Without a key every row of the table would match.
        wxLogError(_("The table \"%s\" has no primary key: its records cannot be changed or "
                     "deleted."),
                   tableDef->tableName());
        return 2;
    }
    if (kind == ukDelete) {
        const platform::Answer answer = platform::Prompter::current().question(
            platform::MessageKind::Question, std::string(), dialogCaption().utf8_string(),
            platform::ButtonYes | platform::ButtonNo, platform::Answer::No);
        if (answer != platform::Answer::Yes)
            return 1;
    }

    // A transaction the caller holds already is the caller's to end.
    const odbc::Connection* connection = database.connection();
    // Autocommit being off is the sign of a transaction opened by the caller. It is then neither
    // committed nor rolled back here, even on failure: the caller acts on the returned result.
    const bool callersTransaction = connection && !connection->autoCommit();
    const bool ownTransaction = !callersTransaction && needsTransaction();
    if (ownTransaction && !database.beginTransaction())
        return 2;

    int result = 0;
    completionFailed = false;
    writtenKeys.clear();
    keysKnown = true;
    try {
        // With a key query, each target row supplies the keys of one record. Without one,
        // updateRecord() runs once on the key values already set in the units. The rows come from
        // a set, so they are visited in ascending order and none twice; an empty set writes
        // nothing and still ends as a success.
        if (kind != ukInsert && keyQuery.isValid()) {
            for (int row : targetRows) {
                if (row < 0 || !keyQuery.gotoRow(static_cast<unsigned>(row))) {
                    result = 2;
                    break;
                }
                result = updateRecord();
                if (result != 0)
                    break;
            }
        } else {
            result = updateRecord();
        }
    } catch (const platform::NumberNotWritable& e) {
        // Refused before its statement ran; records written before it go back with the
        // transaction (the caller's, when it holds one).
        wxLogError(_("A record of the table \"%s\" cannot be written: %s"), tableDef->tableName(),
                   fromUtf8(e.what()));
        result = 2;
    }

    // One dialog serves every record of the run, so it is closed only after the last one. It has
    // to be gone before the next execute(), which would otherwise take over its values without
    // showing it.
    dialog.reset();
    if (result == 0) {
        // Emitted before the commit, so that a listener can still do its own work in the same
        // transaction and call failCompletion() to have everything rolled back.
        owner->updateCompleted.emit();
        if (completionFailed) {
            if (ownTransaction)
                database.rollbackTransaction();
            return 2;
        }
        if (ownTransaction && !database.commitTransaction()) {
            database.rollbackTransaction();
            return 2;
        }
        // When the transaction belongs to the caller, this is emitted while that transaction is
        // still open.
        owner->committed.emit();
        return 0;
    }
    if (ownTransaction)
        database.rollbackTransaction();
    return result;
}

// Writes one record, in the order prepare, build, check, write, history. Any nonzero result stops
// the whole run, and execute() then undoes its own transaction.
int TableUpdater::ImplementationWIP::updateRecord() {
    if (const int prepared = prepareRecord(); prepared != 0)
        return prepared;

    wxString sql;
    std::vector<Database::QueryParam> params;
    buildStatement(sql, params);
    // Nothing changed: nothing to write, and no new version for the history.
    if (sql.empty())
        return 0;

    // The values to write were decided on the row as read before the dialog: a version
    // another user committed since then would be overwritten and lost. The dialog asks again
    // over it instead, the user's own changes kept.
    while (kind == ukModify) {
        const RowCheck check = stillAsRead();
        if (check == RowCheck::AsRead)
            break;
        if (check == RowCheck::Cancelled)
            return 1;
        if (check != RowCheck::TakenIn)
            return 2;
        // The question is repeated after newer values were taken in, and the statement has to be
        // rebuilt because the answers may differ. The loop then checks again, now against the
        // newer version, and leaves only when the row matches what the user last saw.
        if (const int asked = askUntilChecked(true); asked != 0)
            return asked;
        buildStatement(sql, params);
        if (sql.empty())
            return 0;
    }
    Database& database = tableDef->database();
    long affected = -1;
    if (!database.execQuery(sql, params, &affected))
        return 2;
    // The count starts at -1, so only a reported 0 is treated as a missing record. This also
    // catches a row that was already gone when fillFieldValues() looked for it, as no version was
    // kept then and stillAsRead() had nothing to compare.
    if (kind != ukInsert && affected == 0) {
        wxLogError(_("The record to change was not found in the table \"%s\": it may have been "
                     "changed or deleted meanwhile."),
                   tableDef->tableName());
        return 2;
    }

    noteWrittenKey();
    TableDefinition* history = tableDef->historyTableDef();
    // A definition that read only the name of its history table has no historyTableDef(), so
    // nothing is copied here for it.
    if (!history || !useHistory) {
        tableDef->updateLastModificationTime();
    } else if (kind != ukDelete) {
        if (!copyToHistory())
            return 2;
        tableDef->updateLastModificationTime();
    } else {
        // The deletion's own text is reused with the table name exchanged, so all stored versions
        // matching the same key go with the record. It works because a deletion puts its key
        // values into the text itself and nothing before the first match can look like the table
        // name.
        wxString historySql = sql;
        // Only the statement's own table name: a key value may hold the same words.
        historySql.Replace("DELETE FROM " + Literal(tableDef->tableName()),
                           "DELETE FROM " + Literal(history->tableName()), false);
        // A record may have no stored versions: deleting none is fine.
        if (!database.execQuery(historySql, params))
            return 2;
        history->updateLastModificationTime();
        tableDef->updateLastModificationTime();
    }
    return 0;
}

// Collects the keys of the touched records as text for writtenKeys(). This works only for a table
// with exactly one key column: with two, none, or a null key, keysKnown turns false and stays so
// for the rest of the run. A key changed from 7 to 9 gives "9" then "7"; an unchanged 7 gives "7"
// once.
void TableUpdater::ImplementationWIP::noteWrittenKey() {
    const TableUpdaterUnit* key = nullptr;
    for (const TableUpdaterUnit& unit : columns) {
        if (!isKey(unit))
            continue;
        if (key)
            keysKnown = false;
        key = &unit;
    }
    if (!key)
        keysKnown = false;
    if (!keysKnown)
        return;
    std::vector<wxVariant> values;
    // The key as written first: the record's place after the change.
    if (kind != ukDelete && written(*key))
        values.push_back(key->value());
    if (kind != ukInsert)
        values.push_back(key->keyValue());
    for (const wxVariant& value : values) {
        if (value.IsNull()) {
            keysKnown = false;
            return;
        }
        const wxString text = value.MakeString();
        if (std::find(writtenKeys.begin(), writtenKeys.end(), text) == writtenKeys.end())
            writtenKeys.push_back(text);
    }
    if (values.empty())
        keysKnown = false;
}

// The signals follow the data: keyValuesFilled comes when the keys are known but the row is not
// yet read, so a listener can still refuse the record, and fieldValuesFilled comes when the row's
// values are in the units but the dialog has not shown them. A deletion needs only the keys and
// stops before the dialog.
int TableUpdater::ImplementationWIP::prepareRecord() {
    if (kind != ukInsert && keyQuery.isValid()) {
        if (!fillKeyValues())
            return 2;
        int result = 0;
        owner->keyValuesFilled.emit(result);
        if (result != 0)
            return result;
    }
    if (kind == ukModify) {
        fillFieldValues();
        owner->fieldValuesFilled.emit();
    }
    if (kind == ukDelete)
        return 0;

    if (const int asked = askUntilChecked(false); asked != 0)
        return asked;
    // The numbers' lock holds every other writer of the table until the transaction ends:
    // taken only for a record that passed its check, never while its dialog is open again.
    if (kind == ukInsert && !fillAutoIncValues())
        return waitCancelled ? 1 : 2;
    return 0;
}

// Returns 0 once the values may be written. The dialog is shown when it is created, when again is
// set, and after each failed verification; for the second and later records of a run it already
// exists, so its values are taken without another question. With again set and no dialog there is
// nobody to ask, and the result is 2.
int TableUpdater::ImplementationWIP::askUntilChecked(bool again) {
    const bool withDialog = hasDialogUnits();
    if (again && (!withDialog || !dialog))
        return 2;
    for (;;) {
        if (withDialog) {
            if (!dialog) {
                dialog = createPropDialog(dialogParent);
                if (!dialog)
                    return 2;
                if (!dialog->execute()) {
                    dialog.reset();
                    return 1;
                }
            } else if (again) {
                // Cleared so that a failed verification further down shows the dialog once, not
                // twice, before the values are taken.
                again = false;
                if (!dialog->execute()) {
                    dialog.reset();
                    return 1;
                }
            }
            takeDialogValues(*dialog);
        }
        // Dates are set on each pass, after the dialog's values and before beforeModify, so a
        // listener sees the record as it will be written, apart from automatic numbers, which come
        // later.
        insertCurrDates();
        int result = 0;
        owner->beforeModify.emit(result);
        if (result != 0)
            return result;
        if (!withDialog || verifyValues())
            return 0;
        // Rejected or not checked: the user corrects the values as they left them.
        if (!dialog->execute()) {
            dialog.reset();
            return 1;
        }
    }
}

// Decides whether the statement sets this column. A modification skips automatic numbers and the
// dialog columns the user left alone, so their values in the table stay as they are. Other types,
// such as mtCurrDate, are written every time; with one of them a modification is never empty, even
// when the user changed nothing.
bool TableUpdater::ImplementationWIP::written(const TableUpdaterUnit& unit) const {
    const UpdaterModifyType type = unit.modifyType();
    if (type == mtNone)
        return false;
    if (kind != ukModify)
        return true;
    if (type == mtAutoInc)
        return false;
    return (type != mtWithDialog && type != mtFromTable) || changedInDialog(unit);
}

// With useValues false the condition finds the row before the statement, with true after it. For a
// key changed from 7 to 9 the first looks for 7 and the second for 9.
wxString TableUpdater::ImplementationWIP::keyWhere(bool useValues) const {
    return "WHERE " + fromUtf8(platform::keyCondition(keyConstants(useValues)));
}

std::vector<platform::KeyConstant>
TableUpdater::ImplementationWIP::keyConstants(bool useValues) const {
    std::vector<platform::KeyConstant> keys;
    for (const TableUpdaterUnit& unit : columns) {
        if (!isKey(unit))
            continue;
        // Only a value the statement wrote finds the row as written: a key field left alone
        // in the dialog of several records holds the first record's value, not this one's.
        const bool fromValue = useValues && written(unit) && !unit.value().IsNull();
        keys.push_back(
            {toUtf8(unit.displayName()),
             toUtf8(asSqlConst(fromValue ? unit.value() : unit.keyValue(), typeOf(unit)))});
    }
    return keys;
}

// Copies the keys from the key query's current row, so execute() must have moved it to the target
// row first. False when the query lacks a key column: a condition missing part of the key could
// match more than one row.
bool TableUpdater::ImplementationWIP::fillKeyValues() {
    for (TableUpdaterUnit& unit : columns) {
        if (!unit.useKeyDataSource() || !isKey(unit))
            continue;
        const wxString name = columnDef(unit)->displayName();
        if (!keyQuery.hasColumn(name))
            return false;
        // The null check on the definition is not needed here, since isKey() was true only because
        // one was found.
        unit.setKeyValue(keyQuery[name]);
    }
    return true;
}

void TableUpdater::ImplementationWIP::fillFieldValues() {
    // Dropped first, so that a record whose row is not read or not found is never compared with
    // the version of the record before it.
    readVersion.reset();
    bool reads = false;
    for (const TableUpdaterUnit& unit : columns)
        reads = reads || unit.modifyType() == mtFromTable || unit.modifyType() == mtDirectFromTable;
    if (!reads && !hasDialogUnits())
        return;
    Query row = tableDef->database().openRowQuery(
        "SELECT * FROM " + Literal(tableDef->tableName()) + " " + keyWhere(false));
    // The whole row is kept, not just the columns of the units, so a change by another user in any
    // column is noticed later.
    if (row.isValid() && row.next())
        readVersion = rowVersion(row);
    for (TableUpdaterUnit& unit : columns) {
        if (unit.modifyType() == mtFromTable || unit.modifyType() == mtDirectFromTable)
            unit.setValue(row[unit.displayName()]);
    }
}

// Waits for a lock with progress shown; held names, in Polish, what is being waited for. The user
// is told about a cancelled wait here, and waitCancelled lets prepareRecord() turn the plain false
// of fillAutoIncValues() into 1 instead of 2.
TableUpdater::ImplementationWIP::Locked
TableUpdater::ImplementationWIP::takeLock(const wxString& statement, const std::string& held) {
    waitCancelled = false;
    switch (tableDef->database().takeLock(
        {toUtf8(statement), toUtf8(tableDef->tableName()), toUtf8(dialogCaption()), held},
        platform::ProgressSink::current())) {
    case Database::LockResult::taken:
        return Locked::yes;
    case Database::LockResult::cancelled:
        waitCancelled = true;
        platform::Prompter::current().message(platform::MessageKind::Information, std::string(),
                                              platform::lockWaitCancelled(held));
        return Locked::cancelled;
    case Database::LockResult::failed:
        break;
    }
    return Locked::failed;
}

// Compares the row as it is now with the version kept by fillFieldValues(). It answers AsRead when
// no version was kept, TakenIn when the dialog holds the newer values and must be shown again, and
// Failed when the row is gone or there is no dialog to show them in.
TableUpdater::ImplementationWIP::RowCheck TableUpdater::ImplementationWIP::stillAsRead() {
    if (!readVersion)
        return RowCheck::AsRead;
    Database& database = tableDef->database();
    const wxString table = Literal(tableDef->tableName());
    const wxString where = keyWhere(false);
    // Another writer of the row holds this one up until it ends: the wait is shown with its
    // Cancel; the row is then read under its lock, kept until the transaction ends.
    if (database.sqlUnifier()) {
        const Locked locked =
            takeLock(database.sqlUnifier()->lockedRows(table, where), "tego rekordu");
        if (locked == Locked::cancelled)
            return RowCheck::Cancelled;
        if (locked == Locked::failed)
            return RowCheck::Failed;
    }
    // The lock is already held at this point, so this read does not wait, and the version it
    // returns cannot change before the update.
    Query row = database.openRowQuery(database.sqlUnifier()
                                          ? database.sqlUnifier()->lockedRows(table, where)
                                          : "SELECT * FROM " + table + " " + where);
    if (!row.isValid())
        return RowCheck::Failed;
    const bool present = row.next();
    if (present && rowVersion(row) == *readVersion)
        return RowCheck::AsRead;
    if (!present || !dialog) {
        wxLogError(_("The record was changed by another user while it was being edited. The "
                     "change was not saved."));
        return RowCheck::Failed;
    }
    takeNewerRow(row);
    return RowCheck::TakenIn;
}

// Merges a row changed by another user into the open dialog and tells the user what differs. Needs
// both the dialog and a kept version, which stillAsRead() has made sure of. If 10 was read, the
// table now holds 12 and the user typed 15, the message lists 10, 12 and 15 and the field keeps
// 15; had the user typed nothing, the field would take 12.
void TableUpdater::ImplementationWIP::takeNewerRow(const Query& row) {
    std::vector<platform::ColumnChange> changes;
    for (TableUpdaterUnit& unit : columns) {
        const wxString name = unit.displayName();
        if (!row.hasColumn(name))
            continue;
        const wxVariant newer = row[name];
        PropertiesDialogUnit* field = findByAlias(dialog->units(), name);
        const bool yours = field && field->modified();
        const auto read =
            std::find_if(readVersion->begin(), readVersion->end(),
                         [&](const auto& column) { return column.first.IsSameAs(name, false); });
        const std::optional<wxString> after =
            newer.IsNull() ? std::nullopt : std::optional(newer.MakeString());
        const bool reads =
            unit.modifyType() == mtFromTable || unit.modifyType() == mtDirectFromTable;
        // Fields the user did not touch follow the table. They do not count as changed by the
        // user, so the update leaves them out.
        if (reads && !yours) {
            unit.setValue(newer);
            if (field)
                field->setValue(newer);
        }
        // A column is listed only when its text differs from the version read. This comes after
        // the values are taken over, so an unlisted column is still up to date.
        if (read == readVersion->end() || read->second == after)
            continue;
        platform::ColumnChange change;
        change.column = toUtf8(name);
        const FieldType type = typeOf(unit);
        // An amount read as a number shows its grosze, as the column holds them.
        const auto stored =
            [type](const std::optional<wxString>& text) -> std::optional<std::string> {
            if (!text)
                return std::nullopt;
            double amount = 0;
            // The number is parsed and printed with "." whatever the locale, so "1234.5" becomes
            // "1234.50". Text that is no number, or does not fit the buffer, is shown as stored.
            if (type == ftCurrency && text->ToCDouble(&amount)) {
                char buffer[64];
                const auto written = std::to_chars(buffer, buffer + sizeof buffer, amount,
                                                   std::chars_format::fixed, 2);
                if (written.ec == std::errc())
                    return std::string(buffer, written.ptr);
            }
            return toUtf8(*text);
        };
        change.before = stored(read->second);
        change.after = stored(after);
        change.number = type == ftShort || type == ftInteger || type == ftFloat ||
                        type == ftCurrency || type == ftAutoInc;
        if (yours)
            change.yours = toUtf8(field->value().MakeString());
        changes.push_back(std::move(change));
    }
    // Replaced only after the loop, which needs the old version for its comparison. The next check
    // measures against this one, so the same change is not reported twice.
    readVersion = rowVersion(row);
    platform::Prompter::current().message(
        platform::MessageKind::Warning, std::string(),
        platform::changedMeanwhileText("Rekord zmienił w tym czasie inny użytkownik. Zmiana nie "
                                       "została jeszcze zapisana.",
                                       changes));
}

// Uses the database server's clock, so that records from different workstations agree. Columns of
// a type other than date or time keep the value they have.
void TableUpdater::ImplementationWIP::insertCurrDates() {
    for (TableUpdaterUnit& unit : columns) {
        if (unit.modifyType() != mtCurrDate)
            continue;
        const FieldType type = typeOf(unit);
        if (type == ftDate)
            unit.setValue(wxVariant(tableDef->database().serverDate(), wxString()));
        else if (type == ftTime)
            unit.setValue(wxVariant(tableDef->database().serverTime(), wxString()));
    }
}

// Gives each mtAutoInc column one more than the largest number stored: 41 gives 42, and an empty
// table, where MAX is NULL, gives 1. The table is locked before the first query and once for all
// columns; reading first would let another user take the same number in between.
bool TableUpdater::ImplementationWIP::fillAutoIncValues() {
    Database& database = tableDef->database();
    const int dialect = database.sqlUnifier() ? database.sqlUnifier()->dialect() : -1;
    bool locked = false;
    for (TableUpdaterUnit& unit : columns) {
        if (unit.modifyType() != mtAutoInc)
            continue;
        // Held until the transaction ends, so that two users never take the same number.
        if (!locked) {
            const wxString lock = numberingLock(dialect, tableDef->tableName());
            if (!lock.empty() &&
                takeLock(lock, "tabeli " + toUtf8(tableDef->tableName())) != Locked::yes)
                return false;
            locked = true;
        }
        Query largest = database.openRowQuery(
            largestNumberQuery(dialect, unit.displayName(), tableDef->tableName()));
        // A failed query is no empty table: number 1 could be taken already.
        if (!largest.isValid() || !largest.next())
            return false;
        const wxVariant stored = largest[1u];
        long next = 1;
        if (!stored.IsNull()) {
            double number = 0;
            // The result is tried as a floating-point number first and as a whole one after; a
            // value that is neither fails the record.
            if (!stored.Convert(&number)) {
                long whole = 0;
                if (!stored.Convert(&whole))
                    return false;
                number = static_cast<double>(whole);
            }
            next = static_cast<long>(number) + 1;
        }
        unit.setValue(wxVariant(next, wxString()));
    }
    return true;
}

// Leaves sql empty when a modification has nothing to set. Texts and blobs travel as parameters,
// other values stand in the text itself, for example "SET A=5,B=?". Parameters are added in the
// order their "?" appear, which the binding depends on, and both outputs are cleared because
// updateRecord() may build the statement again.
void TableUpdater::ImplementationWIP::buildStatement(wxString& sql,
                                                     std::vector<Database::QueryParam>& params) {
    sql.clear();
    params.clear();
    const wxString table = Literal(tableDef->tableName());
    auto valueText = [&](const TableUpdaterUnit& unit) -> wxString {
        const FieldType type = typeOf(unit);
        if (type == ftText || type == ftBlob) {
            // A null value is NULL, not an empty text or zero bytes.
            params.push_back(Database::QueryParam::fromVariant(unit.value(), type == ftBlob));
            return "?";
        }
        return asSqlConst(unit.value(), type);
    };

    switch (kind) {
    case ukInsert: {
        wxString names;
        wxString values;
        for (const TableUpdaterUnit& unit : columns) {
            if (!written(unit))
                continue;
            if (!names.empty()) {
                names += ",";
                values += ",";
            }
            names += Literal(unit.displayName());
            values += valueText(unit);
        }
        sql = "INSERT INTO " + table + "(" + names + ") VALUES (" + values + ")";
        return;
    }
    case ukModify: {
        wxString assignments;
        for (const TableUpdaterUnit& unit : columns) {
            if (!written(unit))
                continue;
            if (!assignments.empty())
                assignments += ",";
            assignments += Literal(unit.displayName()) + "=" + valueText(unit);
        }
        if (!assignments.empty())
            sql = "UPDATE " + table + " SET " + assignments + " " + keyWhere(false);
        return;
    }
    case ukDelete:
        sql = "DELETE FROM " + table + " " + keyWhere(false);
        return;
    }
}

// Without a dialog nothing counts as changed by the user.
bool TableUpdater::ImplementationWIP::changedInDialog(const TableUpdaterUnit& unit) const {
    if (!dialog)
        return false;
    const PropertiesDialogUnit* field = findByAlias(dialog->units(), unit.displayName());
    return field && field->modified();
}

// Runs after the record is written, so the new version is what gets copied, found by its new key
// where the key was changed. A reported count of 0 is a failure, because a stored record without
// its version would leave a gap in the history; -1, no count known, passes.
bool TableUpdater::ImplementationWIP::copyToHistory() {
    TableDefinition* history = tableDef->historyTableDef();
    long copied = -1;
    const bool done = tableDef->database().execQuery(
        fromUtf8(platform::rowHistoryCopy(toUtf8(history->tableName()),
                                          toUtf8(tableDef->tableName()), keyConstants(true))),
        {}, &copied);
    if (done && copied == 0)
        wxLogError(_("The new version of the record could not be copied into the history table "
                     "\"%s\": the record was not found."),
                   history->tableName());
    history->updateLastModificationTime();
    return done && copied != 0;
}

TableUpdater::TableUpdater(TableDefinition* tableDef) {
    d_.create(this, tableDef);
}

TableUpdater::~TableUpdater() = default;

TableDefinition* TableUpdater::tableDef() const {
    return d_->tableDef;
}

std::vector<TableUpdaterUnit>* TableUpdater::columns() {
    return &d_->columns;
}

// Copies the units, and null leaves the present ones. The pointer from columns() stays good
// afterwards, but pointers to single units taken from it may not.
void TableUpdater::setColumns(const std::vector<TableUpdaterUnit>* columns) {
    if (columns)
        d_->columns = *columns;
}

void TableUpdater::setUpdateKind(UpdateKind kind) {
    d_->kind = kind;
}

UpdateKind TableUpdater::updateKind() const {
    return d_->kind;
}

// Has to have a column for each key that is filled from it. An insert ignores it.
void TableUpdater::setKeyQuery(const Query& query) {
    d_->keyQuery = query;
}

// Empty when the keys could not be told, so a caller must read an empty list as "unknown" and not
// as "nothing written". The reference is to the updater's own list, which the next execute()
// clears.
const std::vector<wxString>& TableUpdater::writtenKeys() const {
    static const std::vector<wxString> none;
    return d_->keysKnown ? d_->writtenKeys : none;
}

Query* TableUpdater::keyQuery() {
    return &d_->keyQuery;
}

// Replaces the whole selection. A negative row makes a run with a key query fail with 2.
void TableUpdater::setTargetRow(int row) {
    d_->targetRows = {row};
}

void TableUpdater::setTargetRows(const std::set<int>& rows) {
    d_->targetRows = rows;
}

void TableUpdater::setUseHistory(bool use) {
    d_->useHistory = use;
}

void TableUpdater::setVerifyWithDynLibs(bool verify) {
    d_->verifyWithDynLibs = verify;
}

void TableUpdater::setUseTransaction(bool use) {
    d_->useTransaction = use;
}

void TableUpdater::setDialogParent(wxWindow* parent) {
    d_->dialogParent = parent;
}

wxWindow* TableUpdater::dialogParent() const {
    return d_->dialogParent;
}

void TableUpdater::setDialogText(const wxString& single, const wxString& multi) {
    d_->singleText = single;
    d_->multiText = multi;
}

// A name that matches no column is ignored without a word, here and in the value setters below.
void TableUpdater::setColumnModifyType(const wxString& column, UpdaterModifyType type) {
    if (TableUpdaterUnit* unit = findByAlias(d_->columns, column))
        unit->setModifyType(type);
}

void TableUpdater::setColumnValue(const wxString& column, const wxString& value) {
    if (TableUpdaterUnit* unit = findByAlias(d_->columns, column))
        unit->setValue(wxVariant(value, wxString()));
}

void TableUpdater::setColumnValue(const wxString& column, int value) {
    // Widened to long, the whole-number type a wxVariant stores.
    if (TableUpdaterUnit* unit = findByAlias(d_->columns, column))
        unit->setValue(wxVariant(static_cast<long>(value), wxString()));
}

void TableUpdater::setColumnValue(const wxString& column, double value) {
    if (TableUpdaterUnit* unit = findByAlias(d_->columns, column))
        unit->setValue(wxVariant(value, wxString()));
}

void TableUpdater::setColumnValue(const wxString& column, const wxDateTime& value) {
    if (TableUpdaterUnit* unit = findByAlias(d_->columns, column))
        unit->setValue(wxVariant(value, wxString()));
}

// Makes the value null, so columnValueAssigned() turns false and the column is written as NULL if
// it is written at all.
void TableUpdater::clearColumnValue(const wxString& column) {
    if (TableUpdaterUnit* unit = findByAlias(d_->columns, column))
        unit->setValue(wxVariant());
}

bool TableUpdater::columnValueAssigned(const wxString& column) const {
    const TableUpdaterUnit* unit = findByAlias(d_->columns, column);
    return unit && !unit->value().IsNull();
}

wxString TableUpdater::columnValueAsString(const wxString& column) const {
    const TableUpdaterUnit* unit = findByAlias(d_->columns, column);
    return unit ? unit->value().MakeString() : wxString();
}

// 0 stands for an unknown column, a null and a text that is no number alike; columnValueAssigned()
// tells a null from a real 0.
double TableUpdater::columnValueAsDouble(const wxString& column) const {
    const TableUpdaterUnit* unit = findByAlias(d_->columns, column);
    double number = 0;
    if (!unit || !unit->value().Convert(&number))
        return 0;
    return number;
}

// An invalid date when the column is unknown or its value cannot be read as one, so test it with
// IsValid() before use.
wxDateTime TableUpdater::columnValueAsDate(const wxString& column) const {
    const TableUpdaterUnit* unit = findByAlias(d_->columns, column);
    wxDateTime date;
    if (!unit || !unit->value().Convert(&date))
        return wxDateTime();
    return date;
}

wxString TableUpdater::keyValueAsString(const wxString& column) const {
    const TableUpdaterUnit* unit = findByAlias(d_->columns, column);
    return unit ? unit->keyValue().MakeString() : wxString();
}

// Meant for listeners of updateCompleted: execute() clears the mark when it starts and looks at it
// right after that signal, and then returns 2 without emitting committed.
void TableUpdater::failCompletion() {
    d_->completionFailed = true;
}

int TableUpdater::execute() {
    return d_->execute();
}

} // namespace tavelon::ui
