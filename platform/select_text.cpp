/*
 * Assembles a SELECT statement as text from a list of column records. command() asks one method
 * per optional clause and leaves out a clause whose text comes back empty. Two text tests on the
 * stored expressions steer the rest: whether a column is one aggregate call decides between WHERE
 * and HAVING and what the totals row shows, and whether it holds an aggregate decides grouping.
 * firstPage() and rowsByKey() reuse the same pieces for shorter reads. Nothing is cached, so
 * changed fields take effect at the next call; expressions and conditions go in as they stand.
 */
#include "platform/select_text.h"

#include "platform/sql_text.h"

#include <algorithm>

namespace tavelon::platform {

namespace {

constexpr std::string_view kAggregates[] = {"SUM", "AVG", "MIN", "MAX", "COUNT"};

bool startsWithAt(std::string_view text, std::size_t at, std::string_view word) {
    // compare() cuts the piece at the end of the text, so a word running past it is unequal. It
    // throws when at is beyond the size, which callers must rule out.
    return text.compare(at, word.size(), word) == 0;
}

std::string join(const std::vector<std::string>& items, const char* separator) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            out += separator;
        out += items[i];
    }
    return out;
}

} // namespace

std::string convertMask(std::string_view mask) {
    // Byte by byte: no byte of a multi-byte UTF-8 character is one of the mask characters.
    std::string pattern;
    pattern.reserve(mask.size() + 4);
    bool escaped = false;
    for (char c : mask) {
        // The "^" is dropped before "*" and "?", which mean nothing to LIKE, and kept before "%",
        // "_" and "^": "a^*b" becomes "a*b", while "^%" stays. Without a "^" from the user, "50%*"
        // becomes "50^%%".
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

bool isAggregateCall(std::string_view expression) {
    bool aggregate = false;
    for (std::string_view word : kAggregates)
        aggregate = aggregate || startsWithAt(expression, 0, word);
    if (!aggregate)
        return false;
    // The call must close at the very last character: SUM(a)/COUNT(b) is no single call.
    bool quoted = false;
    int depth = 0;
    // Starts at 3, the length of the shortest names. For "SUM(a)/COUNT(b)" the depth falls to 0 at
    // index 5 of 15 characters, so the result is false. A doubled quote inside a literal flips the
    // flag twice and leaves it right.
    for (std::size_t i = 3; i < expression.size(); ++i) {
        const char c = expression[i];
        if (c == '\'') {
            quoted = !quoted;
        } else if (!quoted && c == '(') {
            ++depth;
        } else if (!quoted && c == ')') {
            if (--depth == 0)
                return i + 1 == expression.size();
        }
    }
    return false;
}

bool holdsAggregate(std::string_view expression) {
    bool quoted = false;
    for (std::size_t i = 0; i < expression.size(); ++i) {
        if (expression[i] == '\'') {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        for (std::string_view word : kAggregates)
            if (startsWithAt(expression, i, word))
                return true;
    }
    return false;
}

std::string likeAnyCondition(const std::string& expression,
                             const std::vector<std::string>& quotedPatterns) {
    if (quotedPatterns.empty())
        return {};
    std::vector<std::string> alternatives;
    alternatives.reserve(quotedPatterns.size());
    for (const std::string& pattern : quotedPatterns)
        alternatives.push_back("(" + expression + " LIKE " + pattern + " ESCAPE '^')");
    // Appended, not added to a literal: GCC 12 at -O3 sees an overlap in "(" + a temporary.
    std::string condition = "(";
    // The outer parentheses keep the alternatives together when whereOrHaving() joins them to
    // others with AND, which binds tighter than OR.
    condition += join(alternatives, " OR ");
    condition += ')';
    return condition;
}

std::string inListCondition(const std::string& expression, const std::string& quotedList) {
    // The list needs at least one item: standard SQL does not accept an empty IN list.
    return expression + " IN (" + quotedList + " )";
}

int SelectText::position(std::size_t index) const {
    // With a totals row "union_order" is output column 1, so index 0 becomes column 2.
    return static_cast<int>(index) + (totalsRow ? 2 : 1);
}

std::string SelectText::command() const {
    std::string sql = "SELECT " + selectList() + " FROM " + quoteIdentifier(table);
    if (const std::string where = whereOrHaving(false); !where.empty())
        sql += " WHERE " + where;
    if (const std::string group = groupBy(); !group.empty())
        sql += " GROUP BY " + group;
    if (const std::string having = whereOrHaving(true); !having.empty())
        sql += " HAVING " + having;
    // Stands before ORDER BY, so that the sort covers the data rows and the totals row together.
    if (const std::string union_ = totals(); !union_.empty())
        sql += " " + union_;
    if (const std::string order = orderBy(); !order.empty())
        sql += " ORDER BY " + order;
    return sql;
}

std::string SelectText::selectList() const {
    std::vector<std::string> items;
    if (totalsRow)
        items.push_back("1 AS \"union_order\"");
    for (const SelectColumn& column : columns)
        items.push_back(column.expression + " AS " + quoteIdentifier(column.name));
    return join(items, ",");
}

std::string SelectText::whereOrHaving(bool having) const {
    std::vector<std::string> conditions;
    if (!having)
        conditions = whereBefore;
    // The stored expression decides, so a substituted one does not move a filter between clauses.
    // Conditions are joined as they are, so one with an OR of its own must bring parentheses.
    for (const SelectColumn& column : columns)
        if (isAggregateCall(column.storedExpression) == having)
            conditions.insert(conditions.end(), column.conditions.begin(), column.conditions.end());
    if (!having)
        conditions.insert(conditions.end(), whereAfter.begin(), whereAfter.end());
    return join(conditions, " AND ");
}

std::string SelectText::groupBy() const {
    bool aggregates = false;
    // A full pass comes first, because an aggregate in the last column already makes the earlier
    // ones need grouping. With a totals row and no groupByColumn, columns a, SUM(b), c give "2,4".
    for (const SelectColumn& column : columns)
        aggregates = aggregates || holdsAggregate(column.storedExpression);
    if (!aggregates)
        return {};
    std::vector<std::string> items;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const SelectColumn& column = columns[i];
        if (!holdsAggregate(column.storedExpression) && !column.isConst)
            items.push_back(groupByColumn ? groupByColumn(position(i), column.storedExpression)
                                          : std::to_string(position(i)));
    }
    return join(items, ",");
}

std::string SelectText::totals() const {
    if (!totalsRow)
        return {};
    // UNION ALL: with UNION, data rows equal in every column would merge into one.
    std::string sql = "UNION ALL SELECT 2 AS \"union_order\"";
    bool labelled = false;
    bool aggregates = false;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const SelectColumn& column = columns[i];
        // Each column adds exactly one item, because both sides of a UNION need the same number of
        // columns.
        sql += ",";
        if (isAggregateCall(column.storedExpression)) {
            sql += column.storedExpression;
            aggregates = true;
        } else {
            // The label needs a type to be cast to: a column that takes it but has no totalsType
            // gets NULL, and the label waits for a later one.
            const bool label = !labelled && column.takesLabel && column.totalsType;
            labelled = labelled || label;
            if (column.totalsType)
                sql += "CAST(" + (label ? totalsLabel : std::string("NULL")) + " AS " +
                       *column.totalsType + ")";
            else
                sql += "NULL";
        }
        sql += " AS \"sum_" + std::to_string(i) + "\"";
    }
    // Without an aggregate the row would repeat once per table row: it reads no table then.
    if (!aggregates)
        return sql + noTable;
    sql += " FROM " + quoteIdentifier(table);
    // The same WHERE conditions as for the data rows, so the aggregates run over the same table
    // rows.
    if (const std::string where = whereOrHaving(false); !where.empty())
        sql += " WHERE " + where;
    return sql;
}

std::string SelectText::orderBy() const {
    // The data rows before the totals row.
    std::vector<std::string> items;
    if (totalsRow)
        items.push_back("1");
    // Sort priority follows the order of the columns. With a totals row, a descending second
    // column alone gives "1,3 DESC".
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const SortOrder sort = columns[i].sort;
        if (sort != SortOrder::None)
            items.push_back(std::to_string(position(i)) +
                            (sort == SortOrder::Descending ? " DESC" : ""));
    }
    return join(items, ",");
}

std::string SelectText::firstPage(std::size_t rows) const {
    if (totalsRow || !groupBy().empty())
        return {};
    const bool sorted = std::any_of(columns.begin(), columns.end(), [](const SelectColumn& c) {
        return c.sort != SortOrder::None;
    });
    if (!sorted)
        return {};
    // The standard form, which every server the editions know takes after ORDER BY.
    return command() + " OFFSET 0 ROWS FETCH FIRST " + std::to_string(rows) + " ROWS ONLY";
}

std::string SelectText::rowsByKey(const std::string& keyExpression, std::size_t keys,
                                  const std::string& changedSince, std::size_t limit,
                                  const std::string& keyMark) const {
    if (totalsRow || !groupBy().empty() || (keys == 0 && changedSince.empty()))
        return {};
    // The conditions move into the select list, so a row that no longer passes still comes back,
    // marked 0; a condition that yields NULL falls to ELSE too. Parameter markers in them come
    // before those of the keys and of changedSince.
    const std::string where = whereOrHaving(false);
    std::string sql = "SELECT " + selectList() + ",CASE WHEN " + (where.empty() ? "1=1" : where) +
                      " THEN 1 ELSE 0 END FROM " + quoteIdentifier(table) + " WHERE ";
    std::vector<std::string> picked;
    // Without keys the IN list is left out; the check at the top ensures that changedSince then
    // has text, so WHERE is not left bare.
    if (keys > 0) {
        std::vector<std::string> marks(keys, keyMark);
        picked.push_back(keyExpression + " IN (" + join(marks, ",") + ")");
    }
    if (!changedSince.empty())
        picked.push_back("(" + changedSince + ")");
    sql += join(picked, " OR ");
    // There is no ORDER BY, so when more than limit rows match, the server chooses which of them
    // come back.
    return sql + " OFFSET 0 ROWS FETCH FIRST " + std::to_string(limit) + " ROWS ONLY";
}

} // namespace tavelon::platform
