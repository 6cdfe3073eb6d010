/*
 * Follows one run of a lookup table's updater through its signals and repeats the changed values
 * in the asset table. Each modified row is kept as loaded and as about to be written; once the
 * update completes, the two are compared field by field, and each difference is carried into every
 * asset column that draws on that field of that table. This happens before the commit, so a
 * failure can still undo the lookup change as well. Refreshes are only counted at that point and
 * run after the commit.
 */
#include "ui/settings/lookup_propagation.h"

#include "platform/history_copy.h"
#include "platform/odbc/batch_writer.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/cursor.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/statement.h"
#include "platform/schema_names.h"
#include "ui/core/database.h"
#include "ui/core/sql_constants.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_updater.h"
#include "ui/core/wx_utf8.h"

#include <wx/log.h>

#include <string>
#include <vector>

namespace tavelon::ui {

namespace {

const wxString propagatedTable = "Tavelon";
const wxString propagationHistory = "Historia";
// Stored in the operation-type column of each changed asset row, so it is data rather than a label
// to translate.
const wxString propagationOperation = "edycja listy pomocniczej";
// The changed keys are read back this many at a time.
constexpr std::size_t keyBlockRows = 1000;

wxString columnName(std::string_view column) {
    return fromUtf8(column);
}

// The values stand in the order of the updater's columns; updateCompleted relies on it when it
// compares by position and matches the position with lookupField().
std::vector<wxString> currentValues(TableUpdater& updater) {
    std::vector<wxString> values;
    for (const TableUpdaterUnit& unit : *updater.columns())
        values.push_back(unit.value().MakeString());
    return values;
}

} // namespace

bool followsLookupTable(const TableDefinition& assets, const TableColumnDef& column,
                        const wxString& table) {
    const wxString lookup = column.lookupTable();
    // A lookup given as a statement wins over any table name the column also has.
    if (lookup.empty() || !column.GetLookupSQL().empty())
        return false;
    if (lookup == table || column.lookupFallbackTable() == table)
        return true;
    // The suffixes are gathered only when neither of the column's direct table names matched.
    if (column.lookupTableSuffixField().empty())
        return false;
    wxArrayString suffixes;
    assets.getAllLookupTableSuffixes(column, suffixes);
    for (const wxString& suffix : suffixes)
        if (column.suffixedLookupTable(suffix) == table)
            return true;
    return false;
}

LookupPropagation::LookupPropagation(TableDefinition& assets, const wxString& userName,
                                     Refresh refresh)
    : assets_(assets)
    , userName_(userName)
    , refresh_(std::move(refresh)) {}

void LookupPropagation::attach(TableUpdater& updater) {
    // The lookup row and every asset row it changes stand or fall together.
    updater.setUseTransaction(true);
    updater.started.connect(&updater, this, &LookupPropagation::runStarted);
    updater.fieldValuesFilled.connect(&updater, this, &LookupPropagation::rowLoaded);
    updater.beforeModify.connect(&updater, this, &LookupPropagation::rowPrepared);
    updater.updateCompleted.connect(&updater, this, &LookupPropagation::updateCompleted);
    updater.committed.connect(&updater, this, &LookupPropagation::committed);
}

void LookupPropagation::runStarted(TableUpdater*) {
    // Drops what a run that never reached its completion may have left, so that its rows are not
    // propagated with this one's.
    rows_.clear();
    pendingRefreshes_ = 0;
}

void LookupPropagation::rowLoaded(TableUpdater* updater) {
    // "after" stays empty until rowPrepared fills it; a row that never gets that far is skipped in
    // updateCompleted because the sizes differ.
    if (updater->updateKind() == ukModify)
        rows_.push_back({currentValues(*updater), {}});
}

void LookupPropagation::rowPrepared(TableUpdater* updater, int&) {
    // Asked again after a refused check: the last values are the ones written.
    if (updater->updateKind() == ukModify && !rows_.empty())
        rows_.back().after = currentValues(*updater);
}

void LookupPropagation::updateCompleted(TableUpdater* updater) {
    const std::vector<RowChange> rows = std::move(rows_);
    // A moved-from vector has no guaranteed content, hence the explicit clear.
    rows_.clear();
    pendingRefreshes_ = 0;
    if (updater->updateKind() != ukModify)
        return;
    const wxString edited = updater->tableDef()->tableName();
    for (const RowChange& row : rows) {
        if (row.after.size() != row.before.size())
            continue;
        // With {"3", "Red"} changed to {"3", "Blue"} only position 1 differs, so only asset
        // columns whose lookupField() is 1 are considered. Several columns may follow the same
        // field, and each gets its own UPDATE.
        for (std::size_t i = 0; i < row.before.size(); ++i) {
            if (row.before[i] == row.after[i])
                continue;
            for (const TableColumnDef& column : assets_.columns()) {
                if (column.lookupField() != i || !followsLookupTable(assets_, column, edited))
                    continue;
                if (!propagateColumn(column, row.before[i], row.after[i])) {
                    // Columns already propagated in this run are undone with the transaction, so
                    // their refreshes are dropped too and the remaining rows are not tried.
                    wxLogError("%s", fromUtf8("Problem z aktualizacją danych o przedmiotach."));
                    pendingRefreshes_ = 0;
                    updater->failCompletion();
                    return;
                }
                ++pendingRefreshes_;
            }
        }
    }
}

void LookupPropagation::committed(TableUpdater*) {
    // The program reads on its own connection: only committed rows are there to show.
    const int count = pendingRefreshes_;
    // Zeroed before the calls, so a refresh that leads back here does not repeat them.
    pendingRefreshes_ = 0;
    for (int i = 0; i < count && refresh_; ++i)
        refresh_();
}

// Changes one asset column from the old text to the new with a single UPDATE, then copies the
// changed rows into the history table over the same connection. The result is what useConnection
// reports, or false when the asset table has no key columns.
bool LookupPropagation::propagateColumn(const TableColumnDef& column, const wxString& oldText,
                                        const wxString& newText) {
    Database& database = assets_.database();
    const wxString target = Literal(column.displayName());

    std::vector<wxString> keyNames;
    for (const TableColumnDef& assetColumn : assets_.columns())
        if (assetColumn.key())
            keyNames.push_back(assetColumn.displayName());
    // Without keys the RETURNING list would be empty and the history copy could not tell which
    // rows to take.
    if (keyNames.empty())
        return false;

    // Two values stay as "?" parameters, the new text here and the old text in the WHERE; the
    // stamps are written into the statement as literals.
    wxString update = "UPDATE " + Literal(propagatedTable) + " SET " + target + "=?";
    for (std::string_view stamped : {schema::colDataSource, schema::colModifiedBy})
        update << "," << Literal(columnName(stamped)) << "=" << sqlLiteral(userName_);
    update << "," << Literal(columnName(schema::colOperationType)) << "="
           << sqlLiteral(propagationOperation);
    // The row's last operation is now the list edit, so the document type and number of an earlier
    // operation must not stay beside it.
    update << "," << Literal(columnName(schema::colDocumentType)) << "=NULL,"
           << Literal(columnName(schema::colDocumentNumber)) << "=NULL,";
    update << Literal(columnName(schema::colDataDate)) << "="
           << sqlLiteral(sqlDate(database.serverDate())) << ","
           << Literal(columnName(schema::colModificationDate)) << "="
           << sqlLiteral(sqlDate(database.serverDate())) << ","
           << Literal(columnName(schema::colModificationTime)) << "="
           << sqlLiteral(sqlTime(database.serverTime()));
    // The rows changed are the rows this statement found, whenever they were committed: their
    // keys come back from it, and only they get a history version (rows that held the new text
    // already stay as they were).
    update << " WHERE " << target << "=? RETURNING ";
    for (std::size_t k = 0; k < keyNames.size(); ++k)
        update << (k ? "," : "") << Literal(keyNames[k]);

    // The history copy of exactly those keys, as one set.
    std::vector<std::string> keyColumns;
    // Same order as the RETURNING list, so value k of a returned row belongs to key column k.
    for (const wxString& name : keyNames)
        keyColumns.push_back(toUtf8(name));
    const std::string history = toUtf8(propagationHistory), assets = toUtf8(propagatedTable);
    // The same copy in two forms, one for a whole set of keys and one for a single row.
    const odbc::BatchStatement copy{
        platform::batchHistoryCopy(history, assets, keyColumns, platform::KeyBatchForm::SetBased),
        platform::batchHistoryCopy(history, assets, keyColumns, platform::KeyBatchForm::PerRow),
        false};

    return database.useConnection([&](odbc::Connection& connection) {
        std::vector<std::string> types;
        std::vector<std::vector<odbc::Value>> changed;
        {
            // The inner block ends the cursor and the statement before the batch writer starts on
            // the same connection; the keys are therefore gathered in memory first.
            odbc::Statement statement(connection);
            // The parameters go by position: the new text for SET comes first, the old text for
            // WHERE second.
            statement.executeDirect(toUtf8(update),
                                    {odbc::Value(toUtf8(newText)), odbc::Value(toUtf8(oldText))});
            // Going on without the keys would leave changed rows with no history version, so this
            // counts as an error.
            if (!statement.hasResultSet())
                throw odbc::Error("24000", 0, "the update gives no keys");
            odbc::Cursor cursor = statement.cursor(keyBlockRows);
            for (const odbc::ResultColumn& key : cursor.columns())
                types.push_back(fromUtf8(key.typeName).Lower().utf8_string());
            while (cursor.next()) {
                std::vector<odbc::Value>& row = changed.emplace_back();
                for (std::size_t k = 0; k < keyNames.size(); ++k)
                    row.push_back(cursor.value(k));
            }
        }
        // No asset held the old text: nothing to copy, and not a failure.
        if (changed.empty())
            return;
        // Runs after the UPDATE on its connection, so the history versions are copied from rows
        // that already hold the new text and stamps. The types describe the key values in the
        // order in which each row lists them.
        odbc::BatchWriter writer(connection, types, {copy});
        for (const std::vector<odbc::Value>& row : changed)
            writer.add(row);
        writer.finish();
    });
}

} // namespace tavelon::ui
