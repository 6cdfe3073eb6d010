#pragma once

// Carries a changed value of a lookup table's row into the asset rows that hold the old value,
// stamped as a change of the current user, with a history version of each changed row, inside
// the table updater's own transaction.

#include <wx/string.h>

#include <functional>
#include <vector>

namespace tavelon::ui {

class TableColumnDef;
class TableDefinition;
class TableUpdater;

// Whether the asset column takes its values from the table: its lookup table, its fallback
// table, or its lookup table with one of its suffixes. A column whose lookup is a statement
// follows no table.
bool followsLookupTable(const TableDefinition& assets, const TableColumnDef& column,
                        const wxString& table);

class LookupPropagation {
public:
    using Refresh = std::function<void()>;

    // The asset definition is the caller's and must outlive this object; the refresh function
    // is called once per propagated column after the commit.
    LookupPropagation(TableDefinition& assets, const wxString& userName, Refresh refresh);

    // Connects to the updater of the lookup table and makes it write in one transaction. This
    // object must outlive the updater.
    void attach(TableUpdater& updater);

    void runStarted(TableUpdater* updater);
    // A modified row as loaded.
    void rowLoaded(TableUpdater* updater);
    // The same row as it is about to be written.
    void rowPrepared(TableUpdater* updater, int& result);
    // Writes the asset rows; on a failure makes the updater roll everything back.
    void updateCompleted(TableUpdater* updater);
    void committed(TableUpdater* updater);

private:
    struct RowChange {
        std::vector<wxString> before;
        std::vector<wxString> after;
    };

    bool propagateColumn(const TableColumnDef& column, const wxString& oldText,
                         const wxString& newText);

    TableDefinition& assets_;
    wxString userName_;
    Refresh refresh_;
    std::vector<RowChange> rows_;
    int pendingRefreshes_ = 0;
};

} // namespace tavelon::ui
