#pragma once

#include "ui/core/collection_item.h"
#include "ui/core/hidden_implementation.h"
#include "ui/core/query.h"
#include "ui/core/signals.h"

#include <wx/datetime.h>
#include <wx/object.h>
#include <wx/string.h>
#include <wx/variant.h>

#include <set>
#include <vector>

class wxWindow;

namespace tavelon::ui {

class PropertiesDialog;
class TableColumnDef;
class TableDefinition;

enum UpdateKind {
    ukModify = 0,
    ukInsert = 1,
    ukDelete = 2,
};

// Where a column's value comes from.
enum UpdaterModifyType {
    mtNone = 0,            // not written
    mtDirectValue = 1,     // the value the caller set
    mtWithDialog = 2,      // asked in the properties dialog
    mtFromTable = 3,       // asked in the dialog, starting from the current row
    mtCurrDate = 4,        // the server's date or time
    mtDirectFromTable = 5, // insert: the caller's value; modify: the current row's, unchanged
    mtAutoInc = 6,         // insert: the largest stored value plus 1
};

// One column of the updater: its name in SQL (display name), its second name (alias), the
// column definition that describes it, and its value and key value.
class TableUpdaterUnit : public CollectionItem {
public:
    TableUpdaterUnit();
    // Calculated columns are not written, automatic numbers are counted, the others are asked
    // starting from the current row.
    explicit TableUpdaterUnit(const TableColumnDef& column);
    TableUpdaterUnit(const TableUpdaterUnit&) = default;
    TableUpdaterUnit& operator=(const TableUpdaterUnit&) = default;
    ~TableUpdaterUnit();

    wxString nativeColumn() const;
    void setNativeColumn(const wxString& column);
    UpdaterModifyType modifyType() const;
    void setModifyType(UpdaterModifyType type);
    // Null means SQL null.
    wxVariant value() const;
    void setValue(const wxVariant& value);
    // The value that finds the row to change (key columns).
    wxVariant keyValue() const;
    void setKeyValue(const wxVariant& value);
    // The key value is read from the key query.
    bool useKeyDataSource() const;
    void setUseKeyDataSource(bool use);

    struct Implementation;

private:
    HiddenImplementation<TableUpdaterUnit, Implementation> d_;
};

// Inserts a row into, or modifies or deletes rows of, the table of a definition, asking the
// user for the values that need input and copying every written row into the history table.
// execute() gives 0 when done, 1 when cancelled and 2 on an error.
//
// Whatever writes more than one statement (a row and its history, several rows, an automatic
// number taken under the table's lock) runs in one transaction and is rolled back whole on any
// failure; a transaction the caller holds already is joined, not ended.
class TableUpdater : public wxObject {
public:
    class ImplementationWIP;

private:
    HiddenImplementationWithInterfacePointer<TableUpdater> d_;

public:
    // The definition must outlive the updater.
    explicit TableUpdater(TableDefinition* tableDef);
    ~TableUpdater() override;

    TableUpdater(const TableUpdater&) = delete;
    TableUpdater& operator=(const TableUpdater&) = delete;

    TableDefinition* tableDef() const;
    // Callers change units in place.
    std::vector<TableUpdaterUnit>* columns();
    void setColumns(const std::vector<TableUpdaterUnit>* columns);

    void setUpdateKind(UpdateKind kind);
    UpdateKind updateKind() const;

    // The rows of this result (by number from 0) are the records to change.
    void setKeyQuery(const Query& query);
    // Lets the query's owner release it before running its own query again.
    Query* keyQuery();
    void setTargetRow(int row);
    void setTargetRows(const std::set<int>& rows);

    void setUseHistory(bool use);
    void setVerifyWithDynLibs(bool verify);
    void setUseTransaction(bool use);
    void setDialogParent(wxWindow* parent);
    wxWindow* dialogParent() const;
    // The dialog title and delete question for one record, and the format (one %u) for more.
    void setDialogText(const wxString& single, const wxString& multi);

    // The operations by column name find the unit by alias, then by name; a name that
    // matches no unit changes nothing.
    void setColumnModifyType(const wxString& column, UpdaterModifyType type);
    void setColumnValue(const wxString& column, const wxString& value);
    void setColumnValue(const wxString& column, int value);
    void setColumnValue(const wxString& column, double value);
    void setColumnValue(const wxString& column, const wxDateTime& value);
    void clearColumnValue(const wxString& column);
    bool columnValueAssigned(const wxString& column) const;
    wxString columnValueAsString(const wxString& column) const;
    double columnValueAsDouble(const wxString& column) const;
    wxDateTime columnValueAsDate(const wxString& column) const;
    wxString keyValueAsString(const wxString& column) const;

    int execute();
    // After an execute() that ended with 0: the texts of the table's key column in each record
    // written, as written (a modified record's key before and, when it changed, after). Empty
    // for a table whose key is not one column, or when a key is null.
    const std::vector<wxString>& writtenKeys() const;
    // For an updateCompleted handler whose own writes failed: the run ends with 2 and its own
    // transaction is rolled back with every record (a caller's transaction is the caller's).
    void failCompletion();

    // Once per execute(), before anything else.
    signal started;
    // Per record of a modification or deletion, after the key values were read; a result
    // other than 0 ends the operation with it.
    signal_1<int&> keyValuesFilled;
    // Per record of a modification, after the current row was read.
    signal fieldValuesFilled;
    // Per record of an insertion or modification, before the outside check and the statement;
    // automatic numbers are taken after it, once the check has passed.
    signal_1<int&> beforeModify;
    // After a field of the properties dialog changed.
    signal_1<PropertiesDialog*> dialogUnitValueChanged;
    // Once per execute(), after all records were written, before the commit.
    signal updateCompleted;
    // Once per execute() that ends with 0, after its own transaction was committed.
    signal committed;
};

} // namespace tavelon::ui
