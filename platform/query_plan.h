#pragma once

// Whether a grid's sorted statement is worth a first page read alone (SelectText::firstPage):
// only where the server itself plans to do most of its work before it gives the first row, as
// when it sorts every row. An index that holds the order gives the first rows at once, and a
// page would only make them come twice. PostgreSQL's plan for the cursor the driver reads
// through says so in its first line's costs.

#include <string>
#include <string_view>

namespace tavelon::platform {

// The statement whose first result row is the first line of the server's plan for reading sql
// through a cursor (the driver's way of reading a large result).
std::string cursorPlanStatement(const std::string& sql);

// Whether a plan's first line ("Sort  (cost=12095.09..12252.90 rows=63124 width=158)") puts at
// least half of the statement's cost, and a sizeable one, before its first row. False for a line
// without costs.
bool firstRowWaitsForMostOfTheWork(std::string_view planLine);

// The rows the server plans a statement to give, from the first line of its plan ("Seq Scan on
// t  (cost=0.00..1834.00 rows=100000 width=8)"); -1 for a line without them.
long plannedRows(std::string_view planLine);

} // namespace tavelon::platform
