// The SELECT of a grid view without a server: golden statements in the four dialects, and the
// producer's column list, substitutions and free filters.
#include "tests/ui/core/library_database_fixture.h"
#include "tests/ui/core/memory_catalogue.h"
#include "ui/core/database.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/table_definition.h"
#include "ui/grids/sql_producer.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::LogCapture;
using tavelon::test::utf8;

namespace {

// A producer over the table "Historia" of a connection that is never opened: its definition
// has no columns, and the cases add their units by hand.
struct Fixture {
    // Links the producer to the table's signals before a case runs. The definition has no columns
    // yet, so the unit list starts empty and holds what a case adds.
    Fixture() {
        producer.setTableDef(&table);
        // References returned by add() stay valid while a case adds its units.
        producer.units().reserve(32);
    }

    // Builds the unit locally, then copies it into the producer and returns the stored element.
    // The reference holds while the list stays within the 32 reserved places; a 33rd unit would
    // reallocate and leave earlier references dangling. A maxLength of -1 stands for text without
    // a limit.
    SqlUnitDef& add(const char* name, const char* sql, FieldType type, int maxLength = -1) {
        SqlUnitDef unit(database);
        unit.setDisplayName(utf8(name));
        unit.setSql(utf8(sql));
        unit.setType(type);
        unit.stringRestrictions().setMaxLength(maxLength);
        return producer.units().emplace_back(unit);
    }

    // The order of these three members matters: the table is built on the database and the
    // producer is linked to the table. Destruction runs in reverse, so the producer goes first,
    // while the signals it is connected to still exist.
    Database database{"TAVELON"};
    TableDefinition table{database, "Historia"};
    SqlProducer producer;
};

// Gives each TEST_F its own database, table and producer. No dialect is set here, so a test whose
// expected text depends on one calls setSqlUnifier() itself.
class Producer : public ::testing::Test, protected Fixture {};

// Adds to the stored choice and does not replace it, so a second call on the same unit would
// accumulate. Whether the items end up as LIKE masks or as an IN list depends on the unit, not on
// this helper.
void select(SqlUnitDef& unit, const std::vector<const char*>& items) {
    for (const char* item : items)
        unit.filterSettings()->listSelected().Add(utf8(item));
}

// Both values are stored even when their flag is off; an unchecked bound leaves no condition, so
// its number is a filler. For example (true, 5, false, 0) on SUM("W") gives just SUM("W") >= 5.00.
void range(SqlUnitDef& unit, bool fromOn, double from, bool toOn, double to) {
    UnitDefFilterSettings& s = *unit.filterSettings();
    s.setFromChecked(fromOn);
    s.setRangeFrom(from);
    s.setToChecked(toOn);
    s.setRangeTo(to);
}

// An invalid wxDateTime switches its bound off. A checked bound with no date therefore cannot be
// expressed here, and the test for that state sets the flag directly.
void dates(SqlUnitDef& unit, const wxDateTime& from, const wxDateTime& to) {
    UnitDefFilterSettings& s = *unit.filterSettings();
    s.setFromChecked(from.IsValid());
    s.setDateFrom(from);
    s.setToChecked(to.IsValid());
    s.setDateTo(to);
}

// Names the generator whose output a golden case compares, so one table can hold cases for the
// whole statement and for its parts.
enum Piece { Command, Select, Where, Having, GroupBy, Totals, OrderBy };

// The parts differ in what they carry: the WHERE, HAVING, GROUP BY and ORDER BY texts come without
// their keyword, while the totals part begins with UNION ALL. Expected texts must follow that.
wxString piece(const SqlProducer& p, Piece which) {
    switch (which) {
    case Command:
        return p.generateSelectCommand();
    case Select:
        return p.generateSelectParams();
    case Where:
        return p.generateWhereParams();
    case Having:
        return p.generateWhereOrHavingParams(true);
    case GroupBy:
        return p.generateGroupByParams();
    case Totals:
        return p.generateUnionStatement();
    case OrderBy:
        return p.generateOrderByParams();
    }
    // Every enumerator returns above, so this serves just a value outside the enumeration and
    // gives an empty string.
    return {};
}

// Expected texts in the order Firebird, MS SQL Server, Oracle, PostgreSQL.
using PerDialect = std::array<std::string, 4>;

// For cases where the four dialects must agree: one text is repeated in each place.
PerDialect all(const std::string& text) {
    return {text, text, text, text};
}

// One row of the golden table. The build function runs once per dialect, each time on a new
// Fixture, so it must set up everything it needs and keep nothing between runs.
struct Golden {
    const char* name;
    std::function<void(Fixture&)> build;
    Piece piece;
    PerDialect expected;
};

// The worked example: a masked name, a lookup type and a filtered sum, with the totals row.
void workedExample(Fixture& p) {
    // Puts the union_order column in front of the units, which moves "Nazwa" to position 2 and
    // "Typ" to 3. That is why the positional GROUP BY reads 2,3.
    p.producer.setTotalsRowEnabled(true);
    SqlUnitDef& name = p.add("Nazwa", "\"Nazwa\"", ftString, 40);
    // Without a lookup table a chosen text is a mask: the star becomes a percent sign, giving LIKE
    // 'Kom%'.
    select(name, {"Kom*"});
    name.setSortType(sortAscending);
    SqlUnitDef& type = p.add("Typ", "\"Typ\"", ftString, 10);
    // The lookup table changes how the choice is read: A and B are compared as whole values with
    // IN, not as masks.
    type.setLookupTable("Typy");
    select(type, {"A", "B"});
    // The unit is a single aggregate call, so its bound goes to HAVING and not to WHERE, and the
    // unit stays out of GROUP BY.
    range(p.add("Suma", "SUM(\"Wartosc\")", ftCurrency), true, 1000, false, 0);
}

// Takes as parameters the three places where the dialects differ: grouping by position or by
// expression, and the spelling of the two text types. The rest of the statement is common to all
// four.
std::string workedStatement(const std::string& groupBy, const std::string& varchar40,
                            const std::string& varchar10) {
    // Used twice below, because the detail rows and the totals row must be filtered alike. The
    // blank before the closing bracket of the IN list belongs to the expected text.
    const std::string where = "WHERE ((\"Nazwa\" LIKE 'Kom%' ESCAPE '^')) AND \"Typ\" IN "
                              "('A','B' )";
    // TOTAL goes to the first text column that can hold it, "Nazwa" with 40 characters; "Typ"
    // would have room too but gets NULL. In ORDER BY 1,2 the first position keeps the totals row
    // last and the second is the sort on "Nazwa".
    return "SELECT 1 AS \"union_order\",\"Nazwa\" AS \"Nazwa\",\"Typ\" AS "
           "\"Typ\",SUM(\"Wartosc\") AS \"Suma\" FROM \"Historia\" " +
           where + " GROUP BY " + groupBy +
           " HAVING SUM(\"Wartosc\") >= 1000.00 UNION ALL SELECT 2 AS "
           "\"union_order\",CAST('TOTAL' AS " +
           varchar40 + ") AS \"sum_0\",CAST(NULL AS " + varchar10 +
           ") AS \"sum_1\",SUM(\"Wartosc\") AS \"sum_2\" FROM \"Historia\" " + where +
           " ORDER BY 1,2";
}

// The table is built on the first call and shared afterwards, so the returned reference stays
// valid for the rest of the run.
const std::vector<Golden>& goldens() {
    static const std::vector<Golden> cases = {
        {"worked example",
         workedExample,
         Command,
         {workedStatement("2,3", "VARCHAR(40)", "VARCHAR(10)"),
          workedStatement("\"Nazwa\",\"Typ\"", "VARCHAR(40)", "VARCHAR(10)"),
          workedStatement("\"Nazwa\",\"Typ\"", "VARCHAR(40 CHAR)", "VARCHAR(10 CHAR)"),
          workedStatement("2,3", "VARCHAR(40)", "VARCHAR(10)")}},
        {"one unit, no filters: nothing after FROM",
         [](Fixture& p) { p.add("Nazwa", "\"Nazwa\"", ftString, 40); }, Command,
         all("SELECT \"Nazwa\" AS \"Nazwa\" FROM \"Historia\"")},
        {"the table's name goes through Literal",
         [](Fixture& p) {
             // The name is changed after the producer was linked to the table, so the expected
             // text also shows that the name is read when the statement is generated. The inner
             // quote is doubled.
             p.table.setTableName("Ta\"bela");
             p.add("Kwota \"brutto\"", "\"Kwota\"", ftCurrency);
         },
         Command, all("SELECT \"Kwota\" AS \"Kwota \"\"brutto\"\"\" FROM \"Ta\"\"bela\"")},
        {"free filters first, in name order",
         [](Fixture& p) {
             // Set in the order x, b but expected as b, x: the order comes from the names, not
             // from the calls.
             p.producer.setFilter("x", "a=1");
             p.producer.setFilter("b", "b=2");
             select(p.add("Nazwa", "\"Nazwa\"", ftString, 40), {"K*"});
         },
         Where, all("(b=2) AND (a=1) AND ((\"Nazwa\" LIKE 'K%' ESCAPE '^'))")},
        {"free filters stay out of HAVING",
         [](Fixture& p) {
             p.producer.setFilter("x", "a=1");
             range(p.add("Suma", "SUM(\"W\")", ftCurrency), true, 5, false, 0);
         },
         Having, all("SUM(\"W\") >= 5.00")},
        {"substitutions in the select list and WHERE, not in GROUP BY",
         [](Fixture& p) {
             // The key is given without the percent signs that surround it in the SQL, so "Rok -
             // %year%" is selected as "Rok - 2024".
             p.producer.setSqlSubstitution("year", "2024");
             range(p.add("Lata", "Rok - %year%", ftInteger), true, 1, false, 0);
             p.add("Suma", "SUM(\"W\")", ftCurrency);
         },
         Command,
         {"SELECT Rok - 2024 AS \"Lata\",SUM(\"W\") AS \"Suma\" FROM \"Historia\" WHERE Rok - "
          "2024 >= 1.00 GROUP BY 1",
          "SELECT Rok - 2024 AS \"Lata\",SUM(\"W\") AS \"Suma\" FROM \"Historia\" WHERE Rok - "
          "2024 >= 1.00 GROUP BY Rok - %year%",
          "SELECT Rok - 2024 AS \"Lata\",SUM(\"W\") AS \"Suma\" FROM \"Historia\" WHERE Rok - "
          "2024 >= 1.00 GROUP BY Rok - %year%",
          "SELECT Rok - 2024 AS \"Lata\",SUM(\"W\") AS \"Suma\" FROM \"Historia\" WHERE Rok - "
          "2024 >= 1.00 GROUP BY 1"}},
        {"a value inserted by an earlier key is scanned for later ones",
         [](Fixture& p) {
             // Keys are applied in turn over the whole text: "%a%%c%" becomes "%b%+%b%%c%", then
             // "x+x%c%", and the empty value of c removes the last marker, leaving "x+x".
             p.producer.setSqlSubstitution("a", "%b%+%b%");
             p.producer.setSqlSubstitution("b", "x");
             p.producer.setSqlSubstitution("c", "");
             p.add("W", "%a%%c%", ftInteger);
         },
         Select, all("x+x AS \"W\"")},
        {"a lookup unit of an integer type filters with IN, not with bounds",
         [](Fixture& p) {
             SqlUnitDef& group = p.add("Grupa", "\"Grupa\"", ftInteger);
             group.setLookupTable("Grupy");
             // These bounds are checked yet must leave no trace: once a unit has a lookup table,
             // its chosen values are what filters it.
             range(group, true, 5, true, 9);
             select(group, {"1", "o'k"});
         },
         Where, all("\"Grupa\" IN ('1','o''k' )")},
        {"two masks: one condition of two LIKE terms",
         [](Fixture& p) {
             // A file name is filtered by masks like plain text. The outer brackets around the two
             // OR terms keep them one condition when others are joined with AND.
             select(p.add("Nazwa", "\"Nazwa\"", ftFileName, 40), {"a*", "b*"});
         },
         Where, all("((\"Nazwa\" LIKE 'a%' ESCAPE '^') OR (\"Nazwa\" LIKE 'b%' ESCAPE '^'))")},
        {"a quote and Polish letters in a mask",
         [](Fixture& p) {
             // A mask without a star still goes through LIKE and so matches the exact text. The
             // quote is doubled to stay inside the literal.
             select(p.add("Nazwa", "\"Nazwa\"", ftString, 40), {"it's", "Żółw*"});
         },
         Where,
         all("((\"Nazwa\" LIKE 'it''s' ESCAPE '^') OR (\"Nazwa\" LIKE 'Żółw%' ESCAPE '^'))")},
        {"bounds keep every digit of a whole number",
         [](Fixture& p) {
             // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold; it would
             // come out as 16777216. The case fails if a bound passes through single precision
             // anywhere.
             range(p.add("Kwota", "\"Kwota\"", ftCurrency), true, 16777217, true, 123456789);
         },
         Where, all("\"Kwota\" >= 16777217.00 AND \"Kwota\" <= 123456789.00")},
        {"a bound that is not finite is left out",
         [](Fixture& p) {
             // Both checked bounds of this unit are dropped, one infinite and one not a number.
             // The next unit's condition must then stand alone, with no stray AND in front of it.
             range(p.add("Kwota", "\"Kwota\"", ftFloat), true,
                   std::numeric_limits<double>::infinity(), true,
                   std::numeric_limits<double>::quiet_NaN());
             range(p.add("Ilosc", "\"Ilosc\"", ftShort), false, 0, true, -2.5);
         },
         Where, all("\"Ilosc\" <= -2.50")},
        {"every number type takes bounds; text, blob and no type take nothing",
         [](Fixture& p) {
             for (FieldType t :
                  {ftShort, ftInteger, ftFloat, ftCurrency, ftAutoInc, ftNone, ftText, ftBlob}) {
                 // The column is named after the enumerator's numeric value, so the expected n3 to
                 // n6 and n9 depend on the numbering of FieldType. Renumbering that enumeration
                 // changes the expected text.
                 const std::string sql = "n" + std::to_string(t);
                 SqlUnitDef& u = p.add("N", sql.c_str(), t);
                 range(u, true, 1, false, 0);
                 // Each unit gets a mask as well as a bound, so a type that wrongly accepted
                 // either one would show up in the text.
                 select(u, {"x*"});
             }
         },
         Where, all("n3 >= 1.00 AND n4 >= 1.00 AND n5 >= 1.00 AND n6 >= 1.00 AND n9 >= 1.00")},
        {"date and time bounds in the dialect's date format",
         [](Fixture& p) {
             // The last day of December makes the order of day and month visible: Firebird gets
             // 12/31/2024, the others 20241231.
             dates(p.add("Data", "\"Data\"", ftDate), wxDateTime(1, wxDateTime::Jan, 2024),
                   wxDateTime(31, wxDateTime::Dec, 2024));
             // The day given here does not reach the text, since a time unit compares the hour
             // alone. The invalid second value leaves the upper bound off.
             dates(p.add("Godzina", "\"Godzina\"", ftTime),
                   wxDateTime(1, wxDateTime::Jan, 2024, 8, 30), wxDateTime());
         },
         Where,
         {"\"Data\" >= '01/01/2024' AND \"Data\" <= '12/31/2024' AND \"Godzina\" >= '08:30:00'",
          "\"Data\" >= '20240101' AND \"Data\" <= '20241231' AND \"Godzina\" >= '08:30:00'",
          "\"Data\" >= '20240101' AND \"Data\" <= '20241231' AND \"Godzina\" >= '08:30:00'",
          "\"Data\" >= '20240101' AND \"Data\" <= '20241231' AND \"Godzina\" >= '08:30:00'"}},
        {"a contained aggregate filters in WHERE, one call in HAVING",
         [](Fixture& p) {
             range(p.add("Srednia", "SUM(\"W\")/COUNT(\"ID\")", ftCurrency), true, 100, false, 0);
             range(p.add("Suma", "SUM(\"W\")", ftCurrency), true, 10, false, 0);
         },
         Command,
         all("SELECT SUM(\"W\")/COUNT(\"ID\") AS \"Srednia\",SUM(\"W\") AS \"Suma\" FROM "
             "\"Historia\" WHERE SUM(\"W\")/COUNT(\"ID\") >= 100.00 HAVING SUM(\"W\") >= 10.00")},
        {"a constant unit keeps its place but is not grouped",
         [](Fixture& p) {
             p.add("Kategoria", "\"Kategoria\"", ftString, 50);
             // The constant still occupies position 2 in the select list, so "Rodzaj" keeps
             // position 3 and the positional form is 1,3 rather than 1,2.
             p.add("Stała", "'stała'", ftString, 10).setConst(true);
             p.add("Rodzaj", "\"Rodzaj\"", ftString, 50);
             // The aggregate is what calls for a GROUP BY at all; a list of plain columns is
             // selected without one.
             p.add("Ilość", "COUNT(*)", ftInteger);
         },
         GroupBy,
         {"1,3", "\"Kategoria\",\"Rodzaj\"", "\"Kategoria\",\"Rodzaj\"", "1,3"}},
        {"totals on and nothing sorted: ORDER BY 1",
         [](Fixture& p) {
             // Position 1 is the union_order column, 1 for detail rows and 2 for the totals, so
             // sorting by it keeps the totals row at the end.
             p.producer.setTotalsRowEnabled(true);
             p.add("A", "\"A\"", ftInteger);
         },
         OrderBy, all("1")},
        {"totals off and nothing sorted: no ORDER BY",
         [](Fixture& p) { p.add("A", "\"A\"", ftInteger); }, OrderBy, all("")},
        {"positions shift by one with the totals row",
         [](Fixture& p) {
             p.producer.setTotalsRowEnabled(true);
             // "A" is the first unit and sorts as position 2, "C" is the third and sorts as 4. The
             // unsorted "B" adds no term but still counts as a position.
             p.add("A", "\"A\"", ftInteger).setSortType(sortDescending);
             p.add("B", "\"B\"", ftInteger);
             p.add("C", "\"C\"", ftInteger).setSortType(sortAscending);
         },
         OrderBy, all("1,2 DESC,4")},
        {"every text column short or masked: no label",
         [](Fixture& p) {
             p.producer.setTotalsRowEnabled(true);
             // Five characters equal the length of TOTAL, yet the column is passed over; the next
             // case shows a length of 6 taking the label.
             p.add("Kod", "\"Kod\"", ftString, 5);
             // Long enough for the label, but a masked column does not receive it. It still needs
             // its NULL, because both halves of the union must have the same number of columns.
             p.add("Ukryta", "\"Ukryta\"", ftString, 50).setMasked(true);
             p.add("Suma", "SUM(\"W\")", ftCurrency);
         },
         Totals,
         {"UNION ALL SELECT 2 AS \"union_order\",CAST(NULL AS VARCHAR(5)) AS \"sum_0\",CAST(NULL "
          "AS VARCHAR(50)) AS \"sum_1\",SUM(\"W\") AS \"sum_2\" FROM \"Historia\"",
          "UNION ALL SELECT 2 AS \"union_order\",CAST(NULL AS VARCHAR(5)) AS \"sum_0\",CAST(NULL "
          "AS VARCHAR(50)) AS \"sum_1\",SUM(\"W\") AS \"sum_2\" FROM \"Historia\"",
          "UNION ALL SELECT 2 AS \"union_order\",CAST(NULL AS VARCHAR(5 CHAR)) AS "
          "\"sum_0\",CAST(NULL AS VARCHAR(50 CHAR)) AS \"sum_1\",SUM(\"W\") AS \"sum_2\" FROM "
          "\"Historia\"",
          "UNION ALL SELECT 2 AS \"union_order\",CAST(NULL AS VARCHAR(5)) AS \"sum_0\",CAST(NULL "
          "AS VARCHAR(50)) AS \"sum_1\",SUM(\"W\") AS \"sum_2\" FROM \"Historia\""}},
        {"without an aggregate the totals row reads no table",
         [](Fixture& p) {
             p.producer.setTotalsRowEnabled(true);
             // The mask leaves no WHERE in the totals row, as there is no table to filter.
             // Firebird and Oracle need a FROM all the same and read rdb$database and dual.
             select(p.add("Nazwa", "\"Nazwa\"", ftString, 6), {"a*"});
         },
         Totals,
         {"UNION ALL SELECT 2 AS \"union_order\",CAST('TOTAL' AS VARCHAR(6)) AS \"sum_0\" FROM "
          "rdb$database",
          "UNION ALL SELECT 2 AS \"union_order\",CAST('TOTAL' AS VARCHAR(6)) AS \"sum_0\"",
          "UNION ALL SELECT 2 AS \"union_order\",CAST('TOTAL' AS VARCHAR(6 CHAR)) AS \"sum_0\" "
          "FROM dual",
          "UNION ALL SELECT 2 AS \"union_order\",CAST('TOTAL' AS VARCHAR(6)) AS \"sum_0\""}},
        {"unlimited text takes the dialect's unbounded text, no type a bare NULL",
         [](Fixture& p) {
             p.producer.setTotalsRowEnabled(true);
             p.add("Inne", "\"Inne\"", ftNone);
             // The first text column here, so it takes the label; a length of -1 counts as room
             // enough.
             p.add("Opis", "\"Opis\"", ftString, -1);
             p.add("Data", "\"Data\"", ftDate);
             p.add("Ilość", "COUNT(*)", ftInteger);
         },
         Totals,
         {"UNION ALL SELECT 2 AS \"union_order\",NULL AS \"sum_0\",CAST('TOTAL' AS VARCHAR(8191)) "
          "AS \"sum_1\",CAST(NULL AS DATE) AS \"sum_2\",COUNT(*) AS \"sum_3\" FROM \"Historia\"",
          "UNION ALL SELECT 2 AS \"union_order\",NULL AS \"sum_0\",CAST('TOTAL' AS VARCHAR(MAX)) "
          "AS \"sum_1\",CAST(NULL AS DATETIME) AS \"sum_2\",COUNT(*) AS \"sum_3\" FROM "
          "\"Historia\"",
          "UNION ALL SELECT 2 AS \"union_order\",NULL AS \"sum_0\",CAST('TOTAL' AS CLOB) AS "
          "\"sum_1\",CAST(NULL AS DATE) AS \"sum_2\",COUNT(*) AS \"sum_3\" FROM \"Historia\"",
          "UNION ALL SELECT 2 AS \"union_order\",NULL AS \"sum_0\",CAST('TOTAL' AS TEXT) AS "
          "\"sum_1\",CAST(NULL AS DATE) AS \"sum_2\",COUNT(*) AS \"sum_3\" FROM \"Historia\""}},
        {"every other type casts its NULL to its own type",
         [](Fixture& p) {
             p.producer.setTotalsRowEnabled(true);
             // ftNone, ftString and ftDate are covered by the previous case. ftText is in this
             // list and gets a typed NULL: the label is not placed in a text column of that type.
             for (FieldType t :
                  {ftShort, ftInteger, ftFloat, ftCurrency, ftTime, ftAutoInc, ftText, ftBlob})
                 p.add("N", "n", t);
             p.add("Ilość", "COUNT(*)", ftInteger);
         },
         Totals,
         {"UNION ALL SELECT 2 AS \"union_order\",CAST(NULL AS SMALLINT) AS \"sum_0\",CAST(NULL AS "
          "INTEGER) AS \"sum_1\",CAST(NULL AS FLOAT) AS \"sum_2\",CAST(NULL AS NUMERIC(11,2)) AS "
          "\"sum_3\",CAST(NULL AS TIME) AS \"sum_4\",CAST(NULL AS INTEGER) AS \"sum_5\",CAST(NULL "
          "AS BLOB SUB_TYPE TEXT) AS \"sum_6\",CAST(NULL AS BLOB) AS \"sum_7\",COUNT(*) AS "
          "\"sum_8\" FROM \"Historia\"",
          "UNION ALL SELECT 2 AS \"union_order\",CAST(NULL AS SMALLINT) AS \"sum_0\",CAST(NULL AS "
          "INTEGER) AS \"sum_1\",CAST(NULL AS FLOAT) AS \"sum_2\",CAST(NULL AS NUMERIC(11,2)) AS "
          "\"sum_3\",CAST(NULL AS TIME) AS \"sum_4\",CAST(NULL AS INTEGER) AS \"sum_5\",CAST(NULL "
          "AS TEXT) AS \"sum_6\",CAST(NULL AS IMAGE) AS \"sum_7\",COUNT(*) AS \"sum_8\" FROM "
          "\"Historia\"",
          "UNION ALL SELECT 2 AS \"union_order\",CAST(NULL AS SMALLINT) AS \"sum_0\",CAST(NULL AS "
          "INTEGER) AS \"sum_1\",CAST(NULL AS FLOAT) AS \"sum_2\",CAST(NULL AS NUMERIC(11,2)) AS "
          "\"sum_3\",CAST(NULL AS TIME) AS \"sum_4\",CAST(NULL AS INTEGER) AS \"sum_5\",CAST(NULL "
          "AS TEXT) AS \"sum_6\",CAST(NULL AS BLOB) AS \"sum_7\",COUNT(*) AS \"sum_8\" FROM "
          "\"Historia\"",
          "UNION ALL SELECT 2 AS \"union_order\",CAST(NULL AS SMALLINT) AS \"sum_0\",CAST(NULL AS "
          "INTEGER) AS \"sum_1\",CAST(NULL AS FLOAT) AS \"sum_2\",CAST(NULL AS NUMERIC(11,2)) AS "
          "\"sum_3\",CAST(NULL AS TIME) AS \"sum_4\",CAST(NULL AS INTEGER) AS \"sum_5\",CAST(NULL "
          "AS TEXT) AS \"sum_6\",CAST(NULL AS BYTEA) AS \"sum_7\",COUNT(*) AS \"sum_8\" FROM "
          "\"Historia\""}},
        {"the totals row ignores HAVING and keeps WHERE",
         [](Fixture& p) {
             p.producer.setTotalsRowEnabled(true);
             p.producer.setFilter("f", "\"Status\" <> 'x'");
             p.add("Kategoria", "\"Kategoria\"", ftString, 50);
             // The totals are computed over the rows that pass WHERE, not over the groups shown.
             // With group sums of 4 and 20 this bound shows only the 20, while the totals row
             // gives 24.
             range(p.add("Suma", "SUM(\"W\")", ftCurrency), true, 10, false, 0);
         },
         Totals,
         {"UNION ALL SELECT 2 AS \"union_order\",CAST('TOTAL' AS VARCHAR(50)) AS "
          "\"sum_0\",SUM(\"W\") AS \"sum_1\" FROM \"Historia\" WHERE (\"Status\" <> 'x')",
          "UNION ALL SELECT 2 AS \"union_order\",CAST('TOTAL' AS VARCHAR(50)) AS "
          "\"sum_0\",SUM(\"W\") AS \"sum_1\" FROM \"Historia\" WHERE (\"Status\" <> 'x')",
          "UNION ALL SELECT 2 AS \"union_order\",CAST('TOTAL' AS VARCHAR(50 CHAR)) AS "
          "\"sum_0\",SUM(\"W\") AS \"sum_1\" FROM \"Historia\" WHERE (\"Status\" <> 'x')",
          "UNION ALL SELECT 2 AS \"union_order\",CAST('TOTAL' AS VARCHAR(50)) AS "
          "\"sum_0\",SUM(\"W\") AS \"sum_1\" FROM \"Historia\" WHERE (\"Status\" <> 'x')"}},
        {"masked units are selected too",
         [](Fixture& p) {
             p.producer.setTotalsRowEnabled(true);
             p.add("A", "\"A\"", ftInteger).setMasked(true);
         },
         Select, all("1 AS \"union_order\",\"A\" AS \"A\"")},
    };
    return cases;
}

TEST(SqlProducerGolden, StatementsInEveryDialect) {
    // The order must match PerDialect, because the same index picks the dialect and its expected
    // text.
    const SqlUnifier dialects[] = {SqlUnifier("Firebird"), SqlUnifier("SQL Server"),
                                   SqlUnifier("Oracle"), SqlUnifier("PostgreSQL Unicode")};
    for (const Golden& g : goldens()) {
        for (std::size_t d = 0; d < 4; ++d) {
            SCOPED_TRACE(std::string(g.name) + " on " + dialects[d].serverName().utf8_string());
            // A new fixture for each dialect; with a shared one the units and filters of the
            // earlier runs would pile up in the next statement.
            Fixture given;
            given.producer.setSqlUnifier(&dialects[d]);
            g.build(given);
            EXPECT_EQ(piece(given.producer, g.piece).utf8_string(), g.expected[d]);
        }
    }
}

// The label is translated, stripped of its outer quotes if it has them, measured, and quoted again
// with inner quotes doubled. "Suma ogólna" is 11 characters but 12 bytes in UTF-8, so measuring
// bytes would refuse it a column of 11.
TEST_F(Producer, TheTranslatedLabelIsQuotedAgainAndMeasuredInCharacters) {
    const SqlUnifier postgres("PostgreSQL");
    producer.setSqlUnifier(&postgres);
    producer.setTotalsRowEnabled(true);
    add("Krótka", "k", ftString, 10);
    add("Dłuższa", "d", ftString, 11);
    const struct {
        const char* translation;
        const char* totals;
    } cases[] = {
        {"'OGÓŁEM'", "CAST('OGÓŁEM' AS VARCHAR(10)) AS \"sum_0\",CAST(NULL AS VARCHAR(11))"},
        // Eleven characters do not fit the first column: the second one takes them.
        {"'Suma ogólna'",
         "CAST(NULL AS VARCHAR(10)) AS \"sum_0\",CAST('Suma ogólna' AS VARCHAR(11))"},
        // A quote inside the translation stays inside the literal.
        {"'Razem's'", "CAST('Razem''s' AS VARCHAR(10)) AS \"sum_0\",CAST(NULL AS VARCHAR(11))"},
        {"Razem", "CAST('Razem' AS VARCHAR(10)) AS \"sum_0\",CAST(NULL AS VARCHAR(11))"},
    };
    for (const auto& c : cases) {
        // The catalogue key includes the quotes around TOTAL. The object is created anew for each
        // row and must be alive while the statement is generated.
        const tavelon::test::MemoryTranslations translations({{"'TOTAL'", c.translation}});
        ASSERT_TRUE(translations.loaded());
        EXPECT_EQ(producer.generateUnionStatement().utf8_string(),
                  std::string("UNION ALL SELECT 2 AS \"union_order\",") + c.totals +
                      " AS \"sum_1\"")
            << c.translation;
    }
}

TEST_F(Producer, FreeFiltersAreSetReplacedAndRemoved) {
    add("A", "\"A\"", ftInteger);
    EXPECT_EQ(producer.filter("x"), "");
    producer.setFilter("x", "a=1");
    producer.setFilter("x", "a=2");
    EXPECT_EQ(producer.filter("x"), "a=2");
    EXPECT_EQ(producer.generateWhereParams(), "(a=2)");
    // An empty text removes the filter. An empty condition kept in the list would put a WHERE into
    // the statement checked at the end.
    producer.setFilter("x", "");
    EXPECT_EQ(producer.filter("x"), "");
    EXPECT_EQ(producer.filter("never set"), "");
    EXPECT_EQ(producer.generateSelectCommand(), "SELECT \"A\" AS \"A\" FROM \"Historia\"");
}

TEST_F(Producer, BeforeAnyConnectionTheDialectIsMsSqlServer) {
    // Confirms that the fixture's unopened database is the current one, so the dialect below does
    // not come from some other connection.
    ASSERT_EQ(Database::get(), &database);
    add("A", "\"A\"", ftInteger);
    // The aggregate brings in the GROUP BY. Grouping by the expression "A" rather than by position
    // 1 is what shows the dialect chosen.
    add("B", "MAX(\"B\")", ftInteger);
    EXPECT_EQ(producer.generateGroupByParams(), "\"A\"");
}

TEST_F(Producer, AnUnsetDateBoundIsToday) {
    SqlUnitDef& date = add("Data", "\"Data\"", ftDate);
    // Only the flag is set and no date is stored, which is the state the dates() helper cannot
    // produce.
    date.filterSettings()->setFromChecked(true);
    const SqlUnifier postgres("PostgreSQL");
    producer.setSqlUnifier(&postgres);
    EXPECT_EQ(producer.generateWhereParams(),
              "\"Data\" >= '" + wxDateTime::Today().Format("%Y%m%d") + "'");
}

TEST_F(Producer, ABoundThatIsNoNumberIsLogged) {
    // Must exist before the WHERE text is generated, since the message is written at that moment
    // and not when the bound is stored.
    LogCapture log;
    range(add("Kwota", "\"Kwota\"", ftCurrency), true, std::numeric_limits<double>::infinity(),
          false, 0);
    EXPECT_EQ(producer.generateWhereParams(), "");
    EXPECT_TRUE(log.contains(wxLOG_Debug, "Kwota"));
}

// The argument says whether masked units count. A single masked unit separates the two answers; a
// visible one then makes both true.
TEST_F(Producer, ActiveUnitsCountMaskedOnesOnlyWhenAsked) {
    EXPECT_FALSE(producer.hasActiveUnits(true));
    EXPECT_FALSE(producer.hasActiveUnits(false));
    add("A", "\"A\"", ftInteger).setMasked(true);
    EXPECT_TRUE(producer.hasActiveUnits(true));
    EXPECT_FALSE(producer.hasActiveUnits(false));
    add("B", "\"B\"", ftInteger);
    EXPECT_TRUE(producer.hasActiveUnits(false));
}

TEST_F(Producer, SetUnitsCopiesAndNullChangesNothing) {
    std::vector<SqlUnitDef> units;
    // The reference from emplace_back is used at once and not kept, because the next call may move
    // the elements.
    units.emplace_back(database).setSql("a");
    units.emplace_back(database).setSql("b");
    producer.setUnits(&units);
    units[0].setSql("changed");
    ASSERT_EQ(producer.units().size(), 2u);
    EXPECT_EQ(producer.units()[0].sql(), "a");
    // Null is not the same as an empty list: the two units copied before remain.
    producer.setUnits(nullptr);
    EXPECT_EQ(producer.units().size(), 2u);
    EXPECT_EQ(producer.getProducerFuncs(), 3u);
    // Replaces the whole set of flags rather than adding to it, so the value drops from 3 to 1.
    producer.setProducerFuncs(SqlProducer::pfAddColumns);
    EXPECT_EQ(producer.getProducerFuncs(), 1u);
}

// A definition with three columns, the second hidden from users.
std::vector<TableColumnDef> threeColumns(Database& database) {
    // No column is hidden here. A case that needs "Haslo" left out sets the flag on column 1
    // itself; otherwise all three become units.
    std::vector<TableColumnDef> columns;
    for (const char* name : {"Nazwa", "Haslo", "Wartosc"}) {
        // The reference is good for this pass only, as the next emplace_back may reallocate the
        // vector.
        TableColumnDef& column = columns.emplace_back(database);
        column.setDisplayName(name);
        column.setAlias(wxString(name) + "Alias");
        column.setType(ftString);
    }
    return columns;
}

// Counts the producer's signals, so a test can tell one notification from none or several.
struct Listener {
    int changes = 0;
    void unitsChanged() { ++changes; }
};

// Reduces the unit list to its SQL texts, so that content and order are compared in one step.
std::vector<std::string> sqls(const SqlProducer& producer) {
    std::vector<std::string> result;
    for (const SqlUnitDef& unit : producer.units())
        result.push_back(unit.sql().utf8_string());
    return result;
}

TEST_F(Producer, DefinitionUpdatesAppendVisibleColumnsAndSignal) {
    Listener listener;
    producer.unitsChanged.connect(&listener, &Listener::unitsChanged);
    // The listener is already connected, and the count of 1 after the emit below shows that
    // replacing the columns does not signal by itself.
    table.setColumns(threeColumns(database));
    table.columns()[1].setHiddenForUser(true);
    add("Stała", "'x'", ftString);

    // The update appends to the list: the unit added by hand stays first, and the visible columns
    // follow in definition order with their names quoted as SQL.
    table.onUpdate.emit();
    EXPECT_EQ(listener.changes, 1);
    EXPECT_EQ(sqls(producer), (std::vector<std::string>{"'x'", "\"Nazwa\"", "\"Wartosc\""}));
    EXPECT_TRUE(producer.units()[1].native());
    EXPECT_EQ(producer.units()[1].nativeName(), "Nazwa");

    // Without a definition every unit goes, and nothing is signalled.
    producer.setTableDef(nullptr);
    EXPECT_TRUE(producer.units().empty());
    EXPECT_EQ(listener.changes, 1);
    // The producer must have left the old definition's signal; if it were still connected, this
    // update would bring columns back.
    table.onUpdate.emit();
    EXPECT_TRUE(producer.units().empty());
}

TEST_F(Producer, ADestroyedDefinitionLeavesTheUnits) {
    Database other("TAVELON");
    auto definition = std::make_unique<TableDefinition>(other, "Inna");
    definition->setColumns(threeColumns(other));
    SqlProducer own;
    // Linking a definition that already has columns fills the units at once, without an update
    // signal.
    own.setTableDef(definition.get());
    ASSERT_EQ(own.units().size(), 3u);
    // Destroying the definition clears the producer's pointer to it but keeps the units, unlike
    // setTableDef(nullptr), which empties the list.
    definition.reset();
    EXPECT_EQ(own.tableDef(), nullptr);
    EXPECT_EQ(own.units().size(), 3u);
}

TEST_F(Producer, ADestroyedProducerLeavesTheDefinitionsSignals) {
    // Not zero: the fixture's own producer is already connected. The one number serves for both
    // signals, which holds while each producer connects once to each of them.
    const std::size_t before = table.onUpdate.size();
    {
        SqlProducer own;
        own.setTableDef(&table);
        EXPECT_EQ(table.onUpdate.size(), before + 1);
        EXPECT_EQ(table.onDestroy.size(), before + 1);
    }
    EXPECT_EQ(table.onUpdate.size(), before);
    EXPECT_EQ(table.onDestroy.size(), before);
    table.onUpdate.emit(); // nothing left to call the destroyed producer
}

TEST_F(Producer, AColumnAddedByAliasOrNameAndNoneForAnUnknownName) {
    table.setColumns(threeColumns(database));
    // Starts from an empty list, so the count of 2 checked below comes from the two successful
    // calls alone.
    producer.units().clear();

    // The first argument finds the column by alias or by name, the second becomes the display
    // name. The SQL is built from the column's real name, "Wartosc", whichever way it was found.
    SqlUnitDef* byAlias = producer.addColFromTableDef("WartoscAlias", "Kwota");
    ASSERT_NE(byAlias, nullptr);
    EXPECT_EQ(byAlias->displayName(), "Kwota");
    EXPECT_EQ(byAlias->sql(), "\"Wartosc\"");
    SqlUnitDef* byName = producer.addColFromTableDef("Nazwa", "Nazwa");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->nativeName(), "Nazwa");

    LogCapture log;
    // An unknown name adds no unit and returns null, so a caller must check the result. The debug
    // log keeps the name that was looked for.
    EXPECT_EQ(producer.addColFromTableDef("Usunieta", "Stara"), nullptr);
    EXPECT_EQ(producer.units().size(), 2u);
    EXPECT_TRUE(log.contains(wxLOG_Debug, "Usunieta"));

    // With no definition there is nothing to search, so even a name that was found above now gives
    // null.
    producer.setTableDef(nullptr);
    EXPECT_EQ(producer.addColFromTableDef("Nazwa", "Nazwa"), nullptr);
}

} // namespace
