/*
 * Turns a set of column definitions with their filters, sorting and totals into SQL text for one
 * table and dialect. The work is done in text(), which gathers everything into a
 * platform::SelectText; the statement and clause methods each build a new one and let it, or
 * platform::refreshStatement, write the SQL. A changed setting of the statement therefore shows in
 * the next call, with nothing to reset. Filters become conditions in addConditions, and totalsType
 * and takesLabel describe how a column appears in the totals row.
 */
#include "selectstatement.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/tsysutils.h"
#include "platform/row_refresh.h"
#include "platform/select_text.h"
#include "platform/sql_text.h"

#include <cmath>
#include <optional>
#include <vector>

namespace tavelon::kestrel {

namespace {

// The label of the totals row.
constexpr const char* kTotalsLabel = "OGÓŁEM";

// -1 means no limit; a length below 1 limits nothing the server would accept either.
bool unlimitedText(const TSqlUnitDef& unit) {
    return unit.stringRestrictions().maxLength() < 1;
}

// Whether the label fits the unit: lengths count characters.
bool takesLabel(const TSqlUnitDef& unit) {
    // The label has 6 characters but takes 8 bytes in UTF-8, so counting bytes would wrongly deny
    // it to a column of length 6 or 7.
    static const int labelLength = static_cast<int>(platform::characterCount(kTotalsLabel));
    return unit.type == ftString && !unit.Masked &&
           (unlimitedText(unit) || unit.stringRestrictions().maxLength() >= labelLength);
}

} // namespace

std::string convertMask(const std::string& value) {
    return platform::convertMask(value);
}

SelectStatement::SelectStatement(const TtASCollection<TSqlUnitDef>& units,
                                 const std::string& tableName, const ISqlUnifier& dialect)
    : units_(units)
    , tableName_(tableName)
    , dialect_(dialect) {}

platform::SelectText SelectStatement::text() const {
    platform::SelectText text;
    text.table = tableName_;
    text.totalsRow = totalsRow;
    // An empty filter is left out, so that no empty condition gets among the others.
    if (!additionalFilter.empty())
        text.whereAfter.push_back(additionalFilter);
    text.totalsLabel = sqlLiteral(kTotalsLabel);
    text.noTable = dialect_.noTable();
    // The function reaches the dialect through this, so the returned text must not be used after
    // the statement object is gone.
    text.groupByColumn = [this](int position, const std::string& expression) {
        return dialect_.groupByCol(position, expression);
    };
    text.columns.reserve(static_cast<std::size_t>(units_.Count()));
    for (int i = 0; i < units_.Count(); ++i) {
        const TSqlUnitDef& unit = *units_.Items(i);
        platform::SelectColumn column;
        column.expression = unit.Sql;
        column.storedExpression = unit.Sql;
        column.name = unit.DisplayName();
        addConditions(unit, column.conditions);
        column.isConst = unit.isConst();
        column.sort = unit.SortType == sortAscending    ? platform::SortOrder::Ascending
                      : unit.SortType == sortDescending ? platform::SortOrder::Descending
                                                        : platform::SortOrder::None;
        // Without a value here the totals row has an untyped NULL in this column.
        column.totalsType = totalsType(unit);
        column.takesLabel = takesLabel(unit);
        text.columns.push_back(std::move(column));
    }
    return text;
}

std::string SelectStatement::command() const {
    return text().command();
}

std::string SelectStatement::selectList() const {
    return text().selectList();
}

// Appends the conditions of one unit's filter, and nothing when no value is selected or no bound
// is checked. A unit with a lookup table is handled first, whatever its type, because its values
// are picked from a list and compared whole, not as masks.
void SelectStatement::addConditions(const TSqlUnitDef& unit,
                                    std::vector<std::string>& conditions) const {
    const TUnitDefFilterSettings& filter = unit.FilterSettings();
    const TStringList& values = filter.ListSelected();
    std::string x = unit.Sql;

    if (!unit.LookupTable.empty()) {
        // Ignoring letter case takes both sides: the column is wrapped in UPPER, and the list
        // below is told to do the same.
        if (!caseSensitive)
            x = "UPPER(" + x + ")";
        if (values.Count() > 0)
            conditions.push_back(
                platform::inListCondition(x, sqlLiteralList(values, !caseSensitive)));
        return;
    }

    if (unit.type == ftString) {
        if (!caseSensitive)
            x = "UPPER(" + x + ")";
        if (values.Count() == 0)
            return;
        std::vector<std::string> patterns;
        for (int i = 0; i < values.Count(); ++i) {
            const std::string value = caseSensitive ? values[i] : AnsiUpperCase(values[i]);
            // The quoting comes last, so that the mask is converted in the plain value and the
            // literal holds the finished pattern.
            patterns.push_back(sqlLiteral(platform::convertMask(value)));
        }
        // All patterns go into a single condition, since a row needs to match just one of them.
        conditions.push_back(platform::likeAnyCondition(x, patterns));
    } else if (unit.number()) {
        // Each end of the range is checked and added by itself, and both ends are inclusive: with
        // only From checked at 10, the one condition is >= 10.
        const auto bound = [&](bool checked, double value, const char* op) {
            if (!checked)
                return;
            // An infinite or undefined bound would be a bare word in SQL.
            if (!std::isfinite(value)) {
                KESTREL_LOG("Filter bound of " + unit.DisplayName() + " is no number: left out");
                return;
            }
            conditions.push_back(x + op + sqlNumber(value));
        };
        bound(filter.FromChecked, filter.RangeFrom, " >= ");
        bound(filter.ToChecked, filter.RangeTo, " <= ");
    } else if (unit.type == ftDate || unit.type == ftTime) {
        // The statement's own date format, when set, goes before the dialect's. It shapes dates
        // only; times are written by sqlTime without it.
        const std::string format = dateFormat.empty() ? dialect_.dateFormat() : dateFormat;
        const auto text = [&](const TDateTime& value) {
            return sqlLiteral(unit.type == ftDate ? sqlDate(value, format) : sqlTime(value));
        };
        if (filter.FromChecked)
            conditions.push_back(x + " >= " + text(filter.DateFrom));
        if (filter.ToChecked)
            conditions.push_back(x + " <= " + text(filter.DateTo));
    }
}

std::string SelectStatement::whereOrHaving(bool having) const {
    return text().whereOrHaving(having);
}

std::string SelectStatement::groupBy() const {
    return text().groupBy();
}

std::string SelectStatement::orderBy() const {
    return text().orderBy();
}

std::string SelectStatement::totals() const {
    return text().totals();
}

std::string SelectStatement::firstPage(std::size_t rows) const {
    return text().firstPage(rows);
}

// Takes the number of keys, not their values: the text carries the ODBC parameter marker "?" and
// the caller supplies the values when it runs the statement. The filters and sorting are those of
// the ordinary select, as both start from text().
std::string SelectStatement::refreshStatement(const std::string& keyExpression, std::size_t keys,
                                              const std::string& dateColumn,
                                              const std::string& timeColumn, std::size_t limit,
                                              const platform::DeletionRecord& deletions) const {
    return platform::refreshStatement(text(), keyExpression, keys, dateColumn, timeColumn, limit,
                                      "?", deletions);
}

// The type that a column of the totals row is given, so that it agrees with the data column above
// it.
std::optional<std::string> SelectStatement::totalsType(const TSqlUnitDef& unit) const {
    const int length = unit.stringRestrictions().maxLength();
    switch (unit.type) {
    case ftString:
        return unlimitedText(unit) ? dialect_.unlimitedTextType()
                                   : dialect_.typeName(ftString, length);
    // A word reaches 65535, beyond a signed 16-bit column, so it is given the integer type.
    case ftWord:
        return dialect_.typeName(ftInteger, length);
    case ftDateTime:
        return dialect_.timestampType();
    case ftSmallint:
    case ftInteger:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftAutoInc:
        return dialect_.typeName(unit.type, length);
    default:
        // No type the server knows: an untyped NULL takes the type of the data column.
        return std::nullopt;
    }
}

} // namespace tavelon::kestrel
