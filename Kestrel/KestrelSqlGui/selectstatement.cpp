#include "selectstatement.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelBase/istringutils.h"
#include "Kestrel/KestrelBase/tsysutils.h"
#include "platform/sql_text.h"

#include <cmath>
#include <optional>
#include <vector>

namespace tavelon::kestrel {

namespace {

// The label of the totals row.
constexpr const char* kTotalsLabel = "OGÓŁEM";

std::string join(const std::vector<std::string>& items, const char* separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += separator;
        out += items[i];
    }
    return out;
}

// -1 means no limit; a length below 1 limits nothing the server would accept either.
bool unlimitedText(const TSqlUnitDef& unit) {
    return unit.stringRestrictions().maxLength() < 1;
}

// Whether the label fits the unit: lengths count characters.
bool takesLabel(const TSqlUnitDef& unit) {
    static const int labelLength = static_cast<int>(platform::characterCount(kTotalsLabel));
    return unit.type == ftString && !unit.Masked &&
           (unlimitedText(unit) || unit.stringRestrictions().maxLength() >= labelLength);
}

} // namespace

std::string convertMask(const std::string& value) {
    // Byte by byte: no byte of a multi-byte UTF-8 character is one of the mask characters.
    std::string pattern;
    pattern.reserve(value.size() + 4);
    bool escaped = false;
    for (char c : value) {
        if (escaped) {
            if (c != '*' && c != '?')
                pattern += '^';
            pattern += c;
            escaped = false;
            continue;
        }
        switch (c) {
        case '^':
            escaped = true;
            break;
        case '*':
            pattern += '%';
            break;
        case '?':
            pattern += '_';
            break;
        case '%':
        case '_':
            pattern += '^';
            pattern += c;
            break;
        default:
            pattern += c;
        }
    }
    return pattern;
}

SelectStatement::SelectStatement(const TtASCollection<TSqlUnitDef>& units,
                                 const std::string& tableName, const ISqlUnifier& dialect)
    : units_(units)
    , tableName_(tableName)
    , dialect_(dialect) {}

std::string SelectStatement::command() const {
    std::string sql = "SELECT " + selectList() + " FROM " + Literal(tableName_);
    if (const std::string where = whereOrHaving(false); !where.empty())
        sql += " WHERE " + where;
    if (const std::string group = groupBy(); !group.empty())
        sql += " GROUP BY " + group;
    if (const std::string having = whereOrHaving(true); !having.empty())
        sql += " HAVING " + having;
    if (const std::string union_ = totals(); !union_.empty())
        sql += " " + union_;
    if (const std::string order = orderBy(); !order.empty())
        sql += " ORDER BY " + order;
    return sql;
}

std::string SelectStatement::selectList() const {
    std::vector<std::string> items;
    if (totalsRow)
        items.push_back("1 AS \"union_order\"");
    for (int i = 0; i < units_.Count(); ++i) {
        const TSqlUnitDef& unit = *units_.Items(i);
        items.push_back(unit.Sql + " AS " + Literal(unit.DisplayName()));
    }
    return join(items, ",");
}

void SelectStatement::addConditions(const TSqlUnitDef& unit,
                                    std::vector<std::string>& conditions) const {
    const TUnitDefFilterSettings& filter = unit.FilterSettings();
    const TStringList& values = filter.ListSelected();
    std::string x = unit.Sql;

    if (!unit.LookupTable.empty()) {
        if (!caseSensitive)
            x = "UPPER(" + x + ")";
        if (values.Count() > 0)
            conditions.push_back(x + " IN (" + sqlLiteralList(values, !caseSensitive) + " )");
        return;
    }

    if (unit.type == ftString) {
        if (!caseSensitive)
            x = "UPPER(" + x + ")";
        if (values.Count() == 0)
            return;
        std::vector<std::string> alternatives;
        for (int i = 0; i < values.Count(); ++i) {
            const std::string value = caseSensitive ? values[i] : AnsiUpperCase(values[i]);
            alternatives.push_back("(" + x + " LIKE " + sqlLiteral(convertMask(value)) +
                                   " ESCAPE '^')");
        }
        conditions.push_back("(" + join(alternatives, " OR ") + ")");
    } else if (unit.number()) {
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
    std::vector<std::string> conditions;
    for (int i = 0; i < units_.Count(); ++i) {
        const TSqlUnitDef& unit = *units_.Items(i);
        if (unit.isAgregatingFunc() == having)
            addConditions(unit, conditions);
    }
    if (!having && !additionalFilter.empty())
        conditions.push_back(additionalFilter);
    return join(conditions, " AND ");
}

std::string SelectStatement::groupBy() const {
    bool aggregates = false;
    for (int i = 0; i < units_.Count() && !aggregates; ++i)
        aggregates = units_.Items(i)->hasAgregatingFunc();
    if (!aggregates)
        return {};
    std::vector<std::string> items;
    for (int i = 0; i < units_.Count(); ++i) {
        const TSqlUnitDef& unit = *units_.Items(i);
        if (!unit.hasAgregatingFunc() && !unit.isConst())
            items.push_back(dialect_.groupByCol(position(i), unit.Sql));
    }
    return join(items, ",");
}

std::string SelectStatement::orderBy() const {
    // The data rows before the totals row.
    std::vector<std::string> items;
    if (totalsRow)
        items.push_back("1");
    for (int i = 0; i < units_.Count(); ++i) {
        const TSqlUnitDef& unit = *units_.Items(i);
        if (unit.SortType != sortNone)
            items.push_back(std::to_string(position(i)) +
                            (unit.SortType == sortDescending ? " DESC" : ""));
    }
    return join(items, ",");
}

std::string SelectStatement::totalsColumn(const TSqlUnitDef& unit, bool label) const {
    const int length = unit.stringRestrictions().maxLength();
    std::optional<std::string> type;
    switch (unit.type) {
    case ftString:
        type = unlimitedText(unit) ? dialect_.unlimitedTextType()
                                   : dialect_.typeName(ftString, length);
        break;
    case ftWord:
        type = dialect_.typeName(ftInteger, length);
        break;
    case ftDateTime:
        type = dialect_.timestampType();
        break;
    case ftSmallint:
    case ftInteger:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftAutoInc:
        type = dialect_.typeName(unit.type, length);
        break;
    default:
        // No type the server knows: an untyped NULL takes the type of the data column.
        break;
    }
    if (!type)
        return "NULL";
    return "CAST(" + (label ? sqlLiteral(kTotalsLabel) : std::string("NULL")) + " AS " + *type +
           ")";
}

std::string SelectStatement::totals() const {
    if (!totalsRow)
        return {};
    // UNION ALL: with UNION, data rows equal in every column would merge into one.
    std::string sql = "UNION ALL SELECT 2 AS \"union_order\"";
    bool labelled = false;
    bool aggregates = false;
    for (int i = 0; i < units_.Count(); ++i) {
        const TSqlUnitDef& unit = *units_.Items(i);
        sql += ",";
        if (unit.isAgregatingFunc()) {
            sql += unit.Sql;
            aggregates = true;
        } else {
            const bool label = !labelled && takesLabel(unit);
            labelled = labelled || label;
            sql += totalsColumn(unit, label);
        }
        sql += " AS \"sum_" + std::to_string(i) + "\"";
    }
    // Without an aggregate the row would repeat once per table row: it reads no table then.
    if (!aggregates)
        return sql + dialect_.noTable();
    sql += " FROM " + Literal(tableName_);
    if (const std::string where = whereOrHaving(false); !where.empty())
        sql += " WHERE " + where;
    return sql;
}

} // namespace tavelon::kestrel
