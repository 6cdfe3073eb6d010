// The edition-free rules of a grid view's SELECT: masks, the aggregate tests and the pieces of
// the statement in their order.
#include "platform/row_refresh.h"
#include "platform/select_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::platform;

namespace {

TEST(SelectTextMasks, MasksBecomeLikePatternsWithCaretEscapes) {
    const struct {
        const char* mask;
        const char* pattern;
    } cases[] = {
        {"50^% off", "50^% off"}, {"A*B?", "A%B_"},   {"100^*", "100*"}, {"^x", "^x"},
        {"50%?", "50^%_"},        {"a_b", "a^_b"},    {"a^?b", "a?b"},   {"a^^b", "a^^b"},
        {"a^_b", "a^_b"},         {"abc^", "abc"},    {"^", ""},         {"", ""},
        {"it's", "it's"},         {"Żółw*", "Żółw%"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convertMask(c.mask), c.pattern) << c.mask;
}

TEST(SelectTextAggregates, OneCallAndAnyOccurrence) {
    const struct {
        const char* expression;
        bool call;
        bool holds;
    } cases[] = {
        {"SUM(\"Wartosc\")", true, true},
        {"COUNT(*)", true, true},
        {"SUM('a)b')", true, true}, // the parenthesis in the literal does not close the call
        {"SUM(a) + 1", false, true},
        {"SUM(a)/COUNT(b)", false, true},
        {"MAX(a) ", false, true},
        {"x+SUM(y)", false, true},
        {"x + COUNT(y)", false, true},
        {"MINUTE(x)", true, true},  // begins with MIN
        {"sum(a)", false, false},   // capitals only
        {"SUM", false, true},       // too short for a call
        {"SUM(a", false, true},     // never closed
        {"'SUM'", false, false},    // a literal
        {"\"ADMIN\"", false, true}, // a name holding MIN
        {"\"SUMA\"", false, true},
        {"'it''s' || \"Nazwa\"", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isAggregateCall(c.expression), c.call) << c.expression;
        EXPECT_EQ(holdsAggregate(c.expression), c.holds) << c.expression;
    }
}

TEST(SelectTextConditions, MaskGroupAndInList) {
    EXPECT_EQ(likeAnyCondition("e", {"'a%'", "'b%'"}),
              "((e LIKE 'a%' ESCAPE '^') OR (e LIKE 'b%' ESCAPE '^'))");
    EXPECT_EQ(likeAnyCondition("e", {"'x'"}), "((e LIKE 'x' ESCAPE '^'))");
    EXPECT_EQ(likeAnyCondition("e", {}), "");
    EXPECT_EQ(inListCondition("\"Typ\"", "'A','B'"), "\"Typ\" IN ('A','B' )");
}

SelectColumn column(const std::string& name, const std::string& expression) {
    SelectColumn c;
    c.name = name;
    c.expression = expression;
    c.storedExpression = expression;
    return c;
}

// A statement whose dialect groups by expression, so that positions and expressions differ.
SelectText byExpression() {
    SelectText text;
    text.table = "Ta\"bela";
    text.totalsLabel = "'SUMA'";
    text.noTable = " FROM one_row";
    text.groupByColumn = [](int position, const std::string& expression) {
        return std::to_string(position) + ":" + expression;
    };
    return text;
}

TEST(SelectTextStatement, PiecesInTheirOrder) {
    SelectText text = byExpression();
    text.totalsRow = true;
    text.whereBefore = {"(a=1)"};
    text.whereAfter = {"b=2"};
    SelectColumn name = column("Na\"zwa", "N");
    name.conditions = {"N LIKE 'x'"};
    name.totalsType = "VARCHAR(40)";
    name.takesLabel = true;
    name.sort = SortOrder::Descending;
    SelectColumn fixed = column("Stała", "'s'");
    fixed.isConst = true;
    fixed.totalsType = "VARCHAR(1)";
    SelectColumn sum = column("Suma", "SUM(w)");
    sum.conditions = {"SUM(w) >= 1.00"};
    sum.sort = SortOrder::Ascending;
    text.columns = {name, fixed, sum, column("Inny", "o")};

    EXPECT_EQ(text.selectList(),
              "1 AS \"union_order\",N AS \"Na\"\"zwa\",'s' AS \"Stała\",SUM(w) AS \"Suma\",o AS "
              "\"Inny\"");
    EXPECT_EQ(text.whereOrHaving(false), "(a=1) AND N LIKE 'x' AND b=2");
    EXPECT_EQ(text.whereOrHaving(true), "SUM(w) >= 1.00");
    EXPECT_EQ(text.groupBy(), "2:N,5:o");
    EXPECT_EQ(text.totals(),
              "UNION ALL SELECT 2 AS \"union_order\",CAST('SUMA' AS VARCHAR(40)) AS "
              "\"sum_0\",CAST(NULL AS VARCHAR(1)) AS \"sum_1\",SUM(w) AS \"sum_2\",NULL AS "
              "\"sum_3\" FROM \"Ta\"\"bela\" WHERE (a=1) AND N LIKE 'x' AND b=2");
    EXPECT_EQ(text.orderBy(), "1,2 DESC,4");
    EXPECT_EQ(text.command(), "SELECT " + text.selectList() + " FROM \"Ta\"\"bela\" WHERE " +
                                  text.whereOrHaving(false) + " GROUP BY " + text.groupBy() +
                                  " HAVING " + text.whereOrHaving(true) + " " + text.totals() +
                                  " ORDER BY " + text.orderBy());
}

TEST(SelectTextStatement, NothingButTheSelectWithoutFiltersTotalsOrOrder) {
    SelectText text = byExpression();
    text.columns = {column("A", "a")};
    EXPECT_EQ(text.command(), "SELECT a AS \"A\" FROM \"Ta\"\"bela\"");
    EXPECT_EQ(text.totals(), "");
    EXPECT_EQ(text.orderBy(), "");
    EXPECT_EQ(text.groupBy(), "");
}

TEST(SelectTextStatement, TotalsRowWithoutAggregateReadsNoTable) {
    SelectText text = byExpression();
    text.totalsRow = true;
    SelectColumn a = column("A", "a");
    a.conditions = {"a > 1"};
    a.totalsType = "TEXT";
    a.takesLabel = true;
    text.columns = {a};
    EXPECT_EQ(text.totals(),
              "UNION ALL SELECT 2 AS \"union_order\",CAST('SUMA' AS TEXT) AS \"sum_0\" FROM "
              "one_row");
    EXPECT_EQ(text.orderBy(), "1");
}

TEST(SelectTextStatement, OnlyTheFirstQualifyingColumnCarriesTheLabel) {
    SelectText text = byExpression();
    text.totalsRow = true;
    SelectColumn untyped = column("U", "u"); // qualifies, but has no type to cast the label to
    untyped.takesLabel = true;
    SelectColumn first = column("A", "a");
    first.totalsType = "T";
    first.takesLabel = true;
    SelectColumn second = first;
    second.name = "B";
    text.columns = {untyped, first, second, column("C", "COUNT(*)")};
    EXPECT_EQ(text.totals(),
              "UNION ALL SELECT 2 AS \"union_order\",NULL AS \"sum_0\",CAST('SUMA' AS T) AS "
              "\"sum_1\",CAST(NULL AS T) AS \"sum_2\",COUNT(*) AS \"sum_3\" FROM \"Ta\"\"bela\"");
}

TEST(SelectTextStatement, GroupingReadsStoredExpressions) {
    SelectText text = byExpression();
    SelectColumn year = column("Rok", "Rok - 2024");
    year.storedExpression = "Rok - %year%";
    SelectColumn sum = column("Suma", "SUM(w)");
    text.columns = {year, sum};
    EXPECT_EQ(text.groupBy(), "1:Rok - %year%");
    EXPECT_EQ(text.selectList(), "Rok - 2024 AS \"Rok\",SUM(w) AS \"Suma\"");
    // A substituted text that looks like an aggregate does not make the column one.
    SelectColumn plain = column("X", "SUM(x)");
    plain.storedExpression = "%total%";
    text.columns = {plain};
    EXPECT_EQ(text.groupBy(), "");
}

// Only a sorted statement whose whole pass is a plain read gets a first page; the page is the
// statement itself with the standard row limit, so its rows come in the statement's order.
TEST(SelectTextStatement, FirstPageOnlyWhereTheServerSortsAPlainRead) {
    SelectColumn sorted = column("A", "a");
    sorted.sort = SortOrder::Descending;
    const SelectColumn sum = column("S", "SUM(w)");
    const struct {
        const char* what;
        std::vector<SelectColumn> columns;
        bool totalsRow;
        bool paged;
    } cases[] = {
        {"sorted", {sorted, column("B", "b")}, false, true},
        {"not sorted", {column("A", "a")}, false, false},
        {"grouped: a second whole pass", {sorted, sum}, false, false},
        {"totals row: a second whole pass", {sorted}, true, false},
    };
    for (const auto& c : cases) {
        SelectText text = byExpression();
        text.columns = c.columns;
        text.totalsRow = c.totalsRow;
        text.whereBefore = {"(a>1)"};
        const std::string page = text.firstPage(256);
        if (c.paged)
            EXPECT_EQ(page, text.command() + " OFFSET 0 ROWS FETCH FIRST 256 ROWS ONLY") << c.what;
        else
            EXPECT_EQ(page, "") << c.what;
    }
}

TEST(SelectTextStatement, RowsByKeyTellWhetherEachStillPassesTheFilter) {
    SelectColumn sorted = column("A", "a");
    sorted.sort = SortOrder::Descending;
    sorted.conditions = {"a LIKE 'x'"};
    SelectText text = byExpression();
    text.columns = {sorted, column("K", "\"k\"")};
    text.whereAfter = {"b=2"};
    // The keys' marks, then the condition's own; no order: the rows are put in place one by
    // one.
    EXPECT_EQ(text.rowsByKey("\"k\"", 2, "s >= ?", 9),
              "SELECT a AS \"A\",\"k\" AS \"K\",CASE WHEN a LIKE 'x' AND b=2 THEN 1 ELSE 0 END "
              "FROM \"Ta\"\"bela\" WHERE \"k\" IN (?,?) OR (s >= ?) OFFSET 0 ROWS FETCH FIRST 9 "
              "ROWS ONLY");
    text.whereAfter.clear();
    text.columns[0].conditions.clear();
    EXPECT_EQ(text.rowsByKey("\"k\"", 1, "", 5),
              "SELECT a AS \"A\",\"k\" AS \"K\",CASE WHEN 1=1 THEN 1 ELSE 0 END FROM "
              "\"Ta\"\"bela\" WHERE \"k\" IN (?) OFFSET 0 ROWS FETCH FIRST 5 ROWS ONLY");

    // Rows that stand for no single row of the table cannot be read again one by one.
    SelectText grouped = byExpression();
    grouped.columns = {column("A", "a"), column("S", "SUM(w)")};
    EXPECT_EQ(grouped.rowsByKey("a", 1, "", 5), "");
    SelectText totals = byExpression();
    totals.columns = {column("A", "a")};
    totals.totalsRow = true;
    EXPECT_EQ(totals.rowsByKey("a", 1, "", 5), "");
    EXPECT_EQ(byExpression().rowsByKey("a", 0, "", 5), "");
}

// A refresh reads the rows again with the server's state in the same statement, one row of it
// even when no row comes: the view's rows counted under its filter, and the writers' horizon.
TEST(SelectTextStatement, ARefreshCountsTheViewsRowsOrReadsTheDeletedKeys) {
    SelectText text = byExpression();
    text.columns = {column("K", "\"k\"")};
    text.whereAfter = {"b=2"};
    const std::string rows =
        text.rowsByKey("\"k\"", 1, tavelon::platform::changedSinceCondition("d", "t"), 5);
    EXPECT_EQ(tavelon::platform::refreshStatement(text, "\"k\"", 1, "d", "t", 5),
              "SELECT f.*,s.h,s.n FROM (" + rows + ") f RIGHT JOIN (SELECT " +
                  tavelon::platform::writersHorizonExpression() +
                  " AS h,(SELECT COUNT(*) FROM \"Ta\"\"bela\" WHERE b=2) AS n) s ON TRUE");
    // With a record of deleted keys: those deleted in the same window instead of the count, their
    // window's parameters after the rows'.
    EXPECT_EQ(
        tavelon::platform::refreshStatement(text, "\"k\"", 1, "d", "t", 5, "?", {"_Usuniete", "K"}),
        "SELECT f.*,s.h,s.n FROM (" + rows + ") f RIGHT JOIN (SELECT " +
            tavelon::platform::writersHorizonExpression() +
            " AS h,(SELECT string_agg(k,chr(31)) FROM (SELECT CAST(d.\"K\" AS TEXT) AS k FROM "
            "\"_Usuniete\" d WHERE " +
            tavelon::platform::changedSinceCondition("d", "t") +
            " AND NOT EXISTS (SELECT 1 FROM \"Ta\"\"bela\" t WHERE t.\"K\"=d.\"K\") LIMIT 5) d) "
            "AS n) s ON TRUE");
    SelectText grouped = byExpression();
    grouped.columns = {column("A", "a"), column("S", "SUM(w)")};
    EXPECT_EQ(tavelon::platform::refreshStatement(grouped, "a", 1, "d", "t", 5), "");
}

// The earlier of two horizons reaches back far enough for both; an unknown one gives way.
TEST(SelectTextStatement, TheEarlierHorizonWins) {
    const struct {
        const char* a;
        const char* b;
        const char* earlier;
    } cases[] = {
        {"", "", ""},
        {"2026-12-17 05:00:00.000000", "", "2026-12-17 05:00:00.000000"},
        {"", "2026-12-17 05:00:00.000000", "2026-12-17 05:00:00.000000"},
        {"2026-12-17 05:00:00.000000", "2026-12-17 04:59:59.999999", "2026-12-17 04:59:59.999999"},
        {"2026-12-16 23:59:59.000000", "2026-12-17 00:00:00.000000", "2026-12-16 23:59:59.000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tavelon::platform::earlierHorizon(c.a, c.b), c.earlier) << c.a << " / " << c.b;
}

} // namespace
