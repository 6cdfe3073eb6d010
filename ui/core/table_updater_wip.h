#pragma once

// Internal to the table updater: its hidden state, shared by the updater's source files.

#include "platform/history_copy.h"
#include "ui/core/database.h"
#include "ui/core/properties_dialog.h"
#include "ui/core/query.h"
#include "ui/core/table_updater.h"

#include <wx/object.h>
#include <wx/string.h>

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace tavelon::ui {

class TableColumnDef;
class TableDefinition;

class TableUpdater::ImplementationWIP : public wxObject {
public:
    ImplementationWIP(TableUpdater* owner, TableDefinition* tableDef);
    ~ImplementationWIP() override;

    int execute();
    int updateRecord();
    int prepareRecord();
    // An empty text when a modification has nothing to write.
    void buildStatement(wxString& sql, std::vector<Database::QueryParam>& params);
    wxString keyWhere(bool useValues) const;
    // One value per key column, as SQL constants: the key as read, or with useValues the value
    // the statement wrote.
    std::vector<platform::KeyConstant> keyConstants(bool useValues) const;
    bool fillKeyValues();
    void fillFieldValues();
    enum class RowCheck { AsRead, TakenIn, Failed, Cancelled };
    // Locks the stored row of a modification to the end of the transaction and compares it
    // with the version fillFieldValues read (AsRead also when none was read). A row another
    // user changed meanwhile is taken into the open dialog (TakenIn): the fields the user left
    // alone get its values, the user is told what changed. Failed, with the user told, when
    // the row is gone or there is no dialog to ask again.
    RowCheck stillAsRead();
    // A lock another user may hold, taken with the wait shown on the current progress sink; a
    // cancelled wait is told to the user and remembered in waitCancelled.
    enum class Locked { yes, cancelled, failed };
    Locked takeLock(const wxString& statement, const std::string& held);
    bool waitCancelled = false;
    void takeNewerRow(const Query& row);
    // The dialog (again, when it has run and another user's version was taken in), the
    // dates, beforeModify and the outside check until they pass: 0, 1 cancelled, 2 failed.
    int askUntilChecked(bool again);
    void insertCurrDates();
    bool fillAutoIncValues();
    bool copyToHistory();
    wxString dialogCaption() const;
    bool hasDialogUnits() const;

    // The properties dialog: built from the units, values taken back (table_updater_properties).
    PropertiesDialog::Owner createPropDialog(wxWindow* parent);
    void takeDialogValues(PropertiesDialog& dialog);
    void onDialogCreated();
    void onDialogUnitValueChanged(const wxString& name);

    // Outside check and choice functions (table_updater_outside). false: rejected, or the
    // check could not run; the user corrects the values or cancels.
    bool verifyValues();
    void onChooseClicked(const wxString& name);

    const TableColumnDef* columnDef(const TableUpdaterUnit& unit) const;
    FieldType typeOf(const TableUpdaterUnit& unit) const;
    bool isKey(const TableUpdaterUnit& unit) const;
    bool changedInDialog(const TableUpdaterUnit& unit) const;
    // Whether the record's statement writes the unit's value.
    bool written(const TableUpdaterUnit& unit) const;
    // Adds the key of the record just written to writtenKeys.
    void noteWrittenKey();
    // Whether execute() writes more than one statement or takes a lock that needs one.
    bool needsTransaction() const;

    TableUpdater* owner;
    UpdateKind kind = ukInsert;
    TableDefinition* tableDef;
    std::vector<TableUpdaterUnit> columns;
    wxString singleText;
    wxString multiText;
    wxWindow* dialogParent = nullptr;
    Query keyQuery;
    PropertiesDialog::Owner dialog;
    bool useHistory = true;
    bool verifyWithDynLibs = false;
    bool useTransaction = false;
    // Set by an updateCompleted handler through failCompletion().
    bool completionFailed = false;
    std::set<int> targetRows;
    // The key texts of the records written by the last execute(); see writtenKeys().
    std::vector<wxString> writtenKeys;
    bool keysKnown = true;
    // The dialog fields whose change is being handled, innermost last.
    std::vector<wxString> changingFields;
    // The current record's stored row as read before its dialog: each column's name and
    // text (none for null); none when it was not read.
    std::optional<std::vector<std::pair<wxString, std::optional<wxString>>>> readVersion;
};

} // namespace tavelon::ui
