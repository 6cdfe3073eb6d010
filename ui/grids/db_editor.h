#pragma once

// The table editor's rules without its windows: the tools its functions mask and its table
// give, what its history editor may offer, what its lamps show, and whether the rows it shows
// are rows of its table, so that Edit and Delete reach only those.

#include "ui/grids/sql_unit_def.h"

#include <array>
#include <set>
#include <vector>

namespace tavelon::ui {

class Query;
class TableDefinition;

// The functions mask of a table editor.
enum DbEditorFunc : unsigned {
    dfContextMenu = 0x001,
    dfAddingRecords = 0x002,
    dfDeletingRecords = 0x004,
    dfEditingRecords = 0x008,
    dfFilteringRecords = 0x010,
    dfPrintingReport = 0x020,
    dfExportingData = 0x040,
    dfSelectingView = 0x080,
    dfSavingViews = 0x100,
    dfDeletingViews = 0x200,
};
inline constexpr unsigned kAllDbEditorFunctions = 0x3FF;

// The view panel's own functions.
inline constexpr unsigned kViewPanelSaving = 1;
inline constexpr unsigned kViewPanelDeleting = 2;

enum DbEditorToolId : int {
    idAddTool = 1000,
    idDeleteTool = 1001,
    idEditTool = 1002,
    idFilterTool = 1003,
    idExportTool = 1004,
    idHistoryTool = 1005,
    idPrintTool = 1006,
    idRefreshButton = 1007,
};

// A standard tool; its texts are catalogue keys.
struct DbEditorTool {
    int id;
    const char* label;
    const char* bitmap;
    const char* tooltip;
};
// The seven standard tools in toolbar order.
const std::array<DbEditorTool, 7>& dbEditorTools();
// The tool of that id; null for none.
const DbEditorTool* dbEditorTool(int id);

// What an editor shows for its mask and table.
struct DbEditorPlan {
    // The standard tools present, in toolbar order.
    std::vector<int> tools;
    // Read from the mask, not from the tools made: a keyless table with only Delete set still
    // shows an (empty) toolbar.
    bool toolBarShown = false;
    bool contextMenu = false;
    // The view panel shown, and its combo bound to the producer.
    bool viewPanel = false;
    unsigned viewPanelFunctions = 0;

    bool has(int id) const;
};
DbEditorPlan planDbEditor(unsigned functions, bool keyExists, bool historyTable);

// What the history editor may offer, from what the editor that opens it has now.
struct DbEditorOffer {
    bool filterTool = false;
    bool printTool = false;
    // The Export / Import tool exists and is enabled.
    bool exportTool = false;
    bool viewPanelShown = false;
    unsigned viewPanelFunctions = 0;
};
// The history editor's own mask restricted: never adding, deleting or editing; filters, print,
// export and the views only as far as the opening editor offers them. The context menu stays.
unsigned historyFunctions(unsigned historyMask, const DbEditorOffer& offer);

struct LampStates {
    bool green = false;
    bool red = false;
    bool yellow = false;
};
// Green while a run goes on, red as well while a further one waits; yellow never.
LampStates lampStates(unsigned producerState);

// Whether each row the units yield is one row of the table: no unit aggregates (the statement
// would group), and every key column is carried by a unit made from it under its own name, the
// column the updater finds the row by.
bool unitsYieldTableRows(const std::vector<SqlUnitDef>& units, const TableDefinition& table);

// The selected rows that are records: without the totals row, the last of rowCount rows when
// the result carries one, and without rows outside the result.
std::set<int> recordRows(const std::set<int>& selected, int rowCount, bool totalsRow);

// Whether the producer's result carries the totals row: its order column is there.
bool hasTotalsRow(const Query& result);

// The catalogue key of what Edit and Delete log when the rows are no rows of the table.
inline constexpr const char* kNotTableRowsMessage = "The selected rows are not rows of the table.";

} // namespace tavelon::ui
