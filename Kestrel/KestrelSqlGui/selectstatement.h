#pragma once

// The text of a grid view's SELECT in one server's dialect: the select list, the WHERE
// conditions of plain units, GROUP BY when a unit aggregates, the HAVING conditions of
// aggregating units, an optional totals row and ORDER BY.

#include "Kestrel/KestrelBase/ASCollection.h"
#include "Kestrel/KestrelBase/isqlunifier.h"
#include "Kestrel/KestrelSqlGui/sqlunitdef.h"
#include "platform/row_refresh.h"
#include "platform/select_text.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavelon::kestrel {

// A filter value as a LIKE pattern for ESCAPE '^': "*" any run of characters, "?" one
// character, "^" takes the next character literally; "%" and "_" are literal for the user.
std::string convertMask(const std::string& value);

class SelectStatement {
public:
    // The units and the dialect are read when a piece is asked for, not copied: both must
    // outlive the statement.
    SelectStatement(const TtASCollection<TSqlUnitDef>& units, const std::string& tableName,
                    const ISqlUnifier& dialect);

    // A totals row after the data rows: a leading sort key "union_order".
    bool totalsRow = false;
    // A condition added, unchanged, to every WHERE part.
    std::string additionalFilter;
    // Off: texts are compared in capitals on both sides.
    bool caseSensitive = false;
    // The class library's date letters for date bounds; "" for the dialect's format.
    std::string dateFormat;

    std::string command() const;
    std::string selectList() const;
    // Conditions joined by " AND ", without the word WHERE or HAVING; "" when there are none.
    std::string whereOrHaving(bool having) const;
    std::string groupBy() const;
    std::string orderBy() const;
    // "UNION ALL SELECT …" of the totals row, always one row; "" without one. Over the
    // table and the WHERE conditions when a unit aggregates, over no table otherwise.
    std::string totals() const;
    // The first rows alone where they come much sooner than the whole (platform::SelectText).
    std::string firstPage(std::size_t rows) const;
    // The rows of some keys read again with those changed since (platform::refreshStatement).
    std::string refreshStatement(const std::string& keyExpression, std::size_t keys,
                                 const std::string& dateColumn, const std::string& timeColumn,
                                 std::size_t limit,
                                 const platform::DeletionRecord& deletions = {}) const;

private:
    // The statement over the units as they are now.
    platform::SelectText text() const;
    void addConditions(const TSqlUnitDef& unit, std::vector<std::string>& conditions) const;
    // The type of the unit's NULL in the totals row; none for a bare NULL.
    std::optional<std::string> totalsType(const TSqlUnitDef& unit) const;

    const TtASCollection<TSqlUnitDef>& units_;
    std::string tableName_;
    const ISqlUnifier& dialect_;
};

} // namespace tavelon::kestrel
