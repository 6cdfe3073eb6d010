#pragma once

// The text of a grid view's SELECT, as both editions write it: the select list, the WHERE
// and HAVING conditions, GROUP BY when a column aggregates, an optional totals row after the
// data rows and ORDER BY. Each edition turns its own columns into SelectColumn records (its
// own per-type conditions, casts and label) and supplies its dialect's pieces.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::platform {

// A filter mask as a LIKE pattern for ESCAPE '^': "*" any run of characters, "?" one
// character, "^" takes the next character literally; "%" and "_" are literal for the user.
// A "^" at the end is dropped.
std::string convertMask(std::string_view mask);

// Whether the whole expression is one call of SUM, AVG, MIN, MAX or COUNT (capitals only,
// ended by the parenthesis that closes the call; parentheses in single quotes do not count).
bool isAggregateCall(std::string_view expression);
// Whether SUM, AVG, MIN, MAX or COUNT occurs anywhere outside single quotes, inside a longer
// word or a quoted name too: "ADMIN" counts.
bool holdsAggregate(std::string_view expression);

// One condition matching any of the patterns, each already an SQL literal:
// "((e LIKE p1 ESCAPE '^') OR (e LIKE p2 ESCAPE '^'))". "" without patterns.
std::string likeAnyCondition(const std::string& expression,
                             const std::vector<std::string>& quotedPatterns);
// "e IN (list )" over an already quoted, comma-separated list.
std::string inListCondition(const std::string& expression, const std::string& quotedList);

enum class SortOrder { None, Ascending, Descending };

// One column of the statement.
struct SelectColumn {
    // In the select list and the conditions.
    std::string expression;
    // As the column stores it: read by the aggregate tests, GROUP BY and the aggregates of the
    // totals row. Equal to expression where nothing is substituted.
    std::string storedExpression;
    // Output name, quoted by the statement.
    std::string name;
    // The column's filter, each an SQL condition; they go to HAVING when the column is one
    // aggregate call, else to WHERE.
    std::vector<std::string> conditions;
    // A constant: never grouped by.
    bool isConst = false;
    SortOrder sort = SortOrder::None;
    // For a column that is no aggregate call, the type its NULL (or the label) is cast to in
    // the totals row; none gives a bare NULL, which takes the data column's type.
    std::optional<std::string> totalsType;
    // The totals label may stand in this column (the first such column takes it).
    bool takesLabel = false;
};

class SelectText {
public:
    // Unquoted; the statement quotes it.
    std::string table;
    std::vector<SelectColumn> columns;
    // A totals row after the data rows, with a leading sort key "union_order".
    bool totalsRow = false;
    // WHERE conditions before and after those of the columns.
    std::vector<std::string> whereBefore;
    std::vector<std::string> whereAfter;
    // The label of the totals row, already an SQL literal.
    std::string totalsLabel;
    // The dialect's tail of a SELECT that reads no table ("" where none is needed).
    std::string noTable;
    // The dialect's GROUP BY item of a column at a position (from 1) with its stored
    // expression.
    std::function<std::string(int position, const std::string& expression)> groupByColumn;

    std::string command() const;
    std::string selectList() const;
    // Conditions joined by " AND ", without the word WHERE or HAVING; "" when there are none.
    std::string whereOrHaving(bool having) const;
    std::string groupBy() const;
    // "UNION ALL SELECT …" of the totals row, always one row; "" without one. Over the table
    // and the WHERE conditions when a column aggregates, over no table otherwise.
    std::string totals() const;
    std::string orderBy() const;
    // The statement's first rows alone, for a sorted statement whose server sorts every row
    // before it gives the first: the sort of a few rows is quick. "" where a page gains nothing
    // (no column sorted) or would cost a second whole pass (grouped, or with a totals row). The
    // page's rows are the statement's first ones only up to the order of rows the sort holds
    // equal: a reader shows the page until the whole statement's rows replace it.
    std::string firstPage(std::size_t rows) const;
    // The rows of some keys read again: those whose keyExpression is one of keys parameters
    // (keyMark each: "?", or a cast of it to the key's type) and those that changedSince picks (a
    // condition with parameters of its own after the keys'; "" for none), at most limit of them,
    // each with a last column that is 1 where the row still passes the WHERE conditions and 0 where
    // it does not. "" where rows do not stand for one table row each (grouped, or with a totals
    // row).
    std::string rowsByKey(const std::string& keyExpression, std::size_t keys,
                          const std::string& changedSince, std::size_t limit,
                          const std::string& keyMark = "?") const;

private:
    // Output column of the column at the index, counted from 1.
    int position(std::size_t index) const;
};

} // namespace tavelon::platform
