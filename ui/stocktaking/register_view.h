#pragma once

// Whether a view reads the register's rows as they are. A view whose plan scans the register
// alone, one output row for each row read, with a column holding a register column unchanged,
// gives in that column the very value the register's row of the item holds: its fields need no
// second read of the register by item. Decided on the server's plan of the view as a derived
// table ("SELECT * FROM (view) AS v", its EXPLAIN in XML with VERBOSE), never on the view's text.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::ui {

// The view's columns holding the wanted register columns unchanged, in the order wanted, each
// by its name in the view. None unless the plan reads nothing but the rows of the table named
// (schema and name) one by one (no join, union, grouping, window, subquery or function), the
// view's column named idColumn holds the table's idColumn, and each wanted column is held by a
// view column of a name no other column has. viewColumns: the view's column names in order.
std::optional<std::vector<std::string>>
viewColumnsOfTable(std::string_view planXml, const std::vector<std::string>& viewColumns,
                   std::string_view schema, std::string_view table, std::string_view idColumn,
                   const std::vector<std::string>& wanted);

// The rows the server plans the statement of the plan (its EXPLAIN in XML) to give; none where
// the plan cannot be read.
std::optional<double> plannedRows(std::string_view planXml);

} // namespace tavelon::ui
