#pragma once

// What the table editor's printouts hand to the report generators, without windows: the list
// printout's statement, data source, title and masked columns, and the record printout's
// proposed title and left-out columns. Titles and values go to the generators as data.

#include "ui/core/report_constants.h"
#include "ui/grids/sql_unit_def.h"

#include <wx/string.h>

#include <set>
#include <vector>

namespace tavelon::ui {

class Database;
class SqlProducer;

// The order column every SELECT with a totals row leads with; never a column of the table.
inline constexpr const char* kUnionOrderColumn = "union_order";

struct ListPrintout {
    // "HEADER", empty.
    std::vector<ReportConstant> constants;
    // "masked" of every masked unit in unit order, then of the order column.
    std::vector<ReportArrayConstant> arrayConstants;
    wxString sql;
    wxString dataSource;
    // The producer's current saved view; "" when none.
    wxString title;
};

// The list printout of what the producer shows now, over the connection (null: no data source).
ListPrintout listPrintout(SqlProducer& producer, const Database* database);

// The title the record printout proposes for the row (from 0): "Record No. " and the row
// counted from 1.
wxString recordPrintoutTitle(int row);

// The columns the record printout leaves out: the masked units, and the order column when the
// result carries a totals row.
std::set<wxString> recordPrintoutLeftOut(const std::vector<SqlUnitDef>& units, bool totalsRow);

} // namespace tavelon::ui
