// Reading the server's plan for a sorted statement: a first page only where the server does most
// of its work before the first row.
#include "platform/query_plan.h"

#include <gtest/gtest.h>

using namespace tavelon::platform;

namespace {

TEST(QueryPlan, AFirstPageOnlyWhereMostOfASizeableCostComesBeforeTheFirstRow) {
    const struct {
        const char* line;
        bool waits;
    } cases[] = {
        {"Sort  (cost=25865.64..26365.64 rows=200000 width=27)", true},
        {"Incremental Sort  (cost=5000.00..9999.99 rows=1 width=4)", true},
        // An index holds the order: the first rows come at once.
        {"Index Scan using t_pkey on t  (cost=0.41..9023.27 rows=63124 width=158)", false},
        {"Index Scan Backward using t_pkey on t  (cost=0.41..9023.27 rows=63124 width=158)", false},
        // A sort of a few rows takes no time worth a second statement.
        {"Sort  (cost=13.84..14.11 rows=106 width=27)", false},
        {"Sort  (cost=499.99..500.00 rows=5 width=27)", false},
        {"Sort  (cost=500.00..1000.00 rows=5 width=27)", true},
        {"Sort  (cost=500.00..1000.01 rows=5 width=27)", false},
        // Not a plan line the server writes: the statement is read as it is.
        {"", false},
        {"Sort", false},
        {"Sort  (cost=abc..14.11 rows=1)", false},
        {"Sort  (cost=5000.00 rows=1)", false},
        {"Sort  (cost=5000.00..4000.00 rows=1)", false},
        {"Sort  (cost=-5000.00..4000.00 rows=1)", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(firstRowWaitsForMostOfTheWork(c.line), c.waits) << c.line;
}

TEST(QueryPlan, ThePlannedRowsAreReadFromTheFirstLinesCosts) {
    const struct {
        const char* line;
        long rows;
    } cases[] = {
        {"Seq Scan on bench_assets  (cost=0.00..48334.00 rows=1000000 width=412)", 1000000},
        {"Result  (cost=0.00..0.01 rows=1 width=4)", 1},
        {"Limit  (cost=0.00..0.00 rows=0 width=412)", 0},
        // A table or column named "rows=" before the costs is no count.
        {"Seq Scan on \"rows=7 \"  (cost=0.00..1.00 rows=3 width=4)", 3},
        {"Seq Scan on t  rows=7 (cost=0.00..1.00 width=4)", -1},
        {"", -1},
        {"Sort  (cost=1.00..2.00 rows=abc width=4)", -1},
        {"Sort  (cost=1.00..2.00 rows=-5 width=4)", -1},
        {"Sort  (cost=1.00..2.00 rows=99999999999999999999999 width=4)", -1},
        {"Sort  (cost=1.00..2.00 rows=5", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plannedRows(c.line), c.rows) << c.line;
}

TEST(QueryPlan, ThePlanIsTheCursorsTheDriverReadsThrough) {
    EXPECT_EQ(cursorPlanStatement("SELECT a FROM t ORDER BY 1"),
              "EXPLAIN DECLARE tavelon_plan CURSOR FOR SELECT a FROM t ORDER BY 1");
}

} // namespace
