/*
 * Decides, as plain functions of masks, flags and column descriptions, which tools a table editor
 * gets, what its history editor may do, which lamps burn and which rows Edit and Delete may reach.
 * DbEditorDialog turns the result of planDbEditor into controls. Before a change it asks
 * unitsYieldTableRows whether the rows are records at all, then passes the answer of hasTotalsRow
 * to recordRows to drop the totals row. The functions keep no state between calls.
 */
#include "ui/grids/db_editor.h"

#include "ui/core/query.h"
#include "ui/core/sql_literals.h"
#include "ui/core/table_definition.h"

#include <algorithm>

namespace tavelon::ui {

namespace {

// The leading order column of a statement with a totals row.
constexpr const char* kTotalsOrderColumn = "union_order";

bool has(unsigned functions, DbEditorFunc func) {
    return (functions & func) != 0;
}

// The unit's values are the column's own, under the name the updater reads the key by.
bool madeFrom(const SqlUnitDef& unit, const TableColumnDef& column) {
    return unit.displayName() == column.displayName() &&
           unit.sql() == Literal(column.displayName());
}

} // namespace

const std::array<DbEditorTool, 7>& dbEditorTools() {
    // Built at the first call and kept until the program ends, so the pointers dbEditorTool
    // returns stay valid. planDbEditor pairs its conditions with these entries by index: a tool
    // added or moved here needs the same change there.
    static const std::array<DbEditorTool, 7> tools{{
        {idAddTool, "&Add", "add_32.png", "Add new record to the table"},
        {idDeleteTool, "&Delete", "del_32.png", "Delete selected record"},
        {idEditTool, "&Edit", "edit_32.png", "Edit selected record"},
        {idFilterTool, "&Filters", "filter_32.png", "Filter settings"},
        {idExportTool, "E&xport / Import", "export_32.png", "Data export / import"},
        {idHistoryTool, "&History", "history_32.png", "Show history"},
        {idPrintTool, "&Print", "print_32.png", "Print table"},
    }};
    return tools;
}

const DbEditorTool* dbEditorTool(int id) {
    for (const DbEditorTool& tool : dbEditorTools())
        if (tool.id == id)
            return &tool;
    return nullptr;
}

bool DbEditorPlan::has(int id) const {
    return std::find(tools.begin(), tools.end(), id) != tools.end();
}

DbEditorPlan planDbEditor(unsigned functions, bool keyExists, bool historyTable) {
    DbEditorPlan plan;
    // Edit and Delete need a key as well as their bit. For example, the mask 0x00E without a key
    // or a history table gives only idAddTool.
    const bool present[] = {
        has(functions, dfAddingRecords),
        has(functions, dfDeletingRecords) && keyExists,
        has(functions, dfEditingRecords) && keyExists,
        has(functions, dfFilteringRecords),
        has(functions, dfExportingData),
        historyTable,
        has(functions, dfPrintingReport),
    };
    for (std::size_t i = 0; i < dbEditorTools().size(); ++i)
        if (present[i])
            plan.tools.push_back(dbEditorTools()[i].id);
    const unsigned barFunctions = dfAddingRecords | dfDeletingRecords | dfEditingRecords |
                                  dfFilteringRecords | dfPrintingReport | dfExportingData;
    // The context menu and view bits do not count: the mask 0x081 without a history table gives no
    // toolbar.
    plan.toolBarShown = (functions & barFunctions) != 0 || historyTable;
    plan.contextMenu = has(functions, dfContextMenu);
    plan.viewPanel = has(functions, dfSelectingView);
    if (has(functions, dfSavingViews))
        plan.viewPanelFunctions |= kViewPanelSaving;
    if (has(functions, dfDeletingViews))
        plan.viewPanelFunctions |= kViewPanelDeleting;
    return plan;
}

unsigned historyFunctions(unsigned historyMask, const DbEditorOffer& offer) {
    // Bits are only cleared, so nothing is offered that the history editor's own mask lacked. The
    // mask 0x3FF becomes 0x3F1 here, and with an empty offer ends as 0x001, the context menu
    // alone.
    unsigned mask = historyMask & ~(dfAddingRecords | dfDeletingRecords | dfEditingRecords);
    if (!offer.filterTool)
        mask &= ~unsigned(dfFilteringRecords);
    if (!offer.printTool)
        mask &= ~unsigned(dfPrintingReport);
    // Import writes into the table it is given: the history is offered it no more freely than
    // the table itself.
    if (!offer.exportTool)
        mask &= ~unsigned(dfExportingData);
    if (!offer.viewPanelShown)
        mask &= ~unsigned(dfSelectingView);
    if ((offer.viewPanelFunctions & kViewPanelSaving) == 0)
        mask &= ~unsigned(dfSavingViews);
    if ((offer.viewPanelFunctions & kViewPanelDeleting) == 0)
        mask &= ~unsigned(dfDeletingViews);
    return mask;
}

LampStates lampStates(unsigned producerState) {
    LampStates lamps;
    lamps.green = producerState == 1 || producerState == 2;
    lamps.red = producerState == 2;
    return lamps;
}

bool unitsYieldTableRows(const std::vector<SqlUnitDef>& units, const TableDefinition& table) {
    if (std::any_of(units.begin(), units.end(),
                    [](const SqlUnitDef& unit) { return unit.hasAgregatingFunc(); }))
        return false;
    for (const TableColumnDef& column : table.columns()) {
        if (!column.key())
            continue;
        bool carried = false;
        // The loop goes on after a match, so a second, computed unit under the same name is still
        // found and refused.
        for (const SqlUnitDef& unit : units) {
            if (unit.displayName() != column.displayName())
                continue;
            // A computed unit under the key's name would give the updater its values.
            if (!madeFrom(unit, column))
                return false;
            carried = true;
        }
        if (!carried)
            return false;
    }
    return true;
}

std::set<int> recordRows(const std::set<int>& selected, int rowCount, bool totalsRow) {
    // With 10 rows and a totals row the records are 0 to 8, so a selection of 3 and 9 gives 3
    // alone. An empty result gives an empty set either way.
    const int records = totalsRow ? rowCount - 1 : rowCount;
    std::set<int> rows;
    for (int row : selected)
        if (row >= 0 && row < records)
            rows.insert(row);
    return rows;
}

bool hasTotalsRow(const Query& result) {
    return result.hasColumn(kTotalsOrderColumn);
}

} // namespace tavelon::ui
