// The text of a grid view's SELECT, golden for MS SQL Server, PostgreSQL and Firebird.

#include "Kestrel/KestrelSqlGui/selectstatement.h"
#include "units.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::test;

namespace {

// What one case sets up before the statement is built.
struct Given {
    TtASCollection<TSqlUnitDef> units{nullptr};
    std::string table = "Tavelon";
    bool totals = false;
    std::string additionalFilter;
    bool caseSensitive = false;
    std::string dateFormat;
};

enum Piece { Command, Select, Where, Having, GroupBy, OrderBy, Totals };

// Expected texts in the order MS SQL Server, PostgreSQL, Firebird.
using PerDialect = std::array<std::string, 3>;

PerDialect all(const std::string& text) {
    return {text, text, text};
}

// A statement whose totals row reads no table: Firebird names its one-row table.
PerDialect noTableOnFirebird(const std::string& text) {
    return {text, text, text + " FROM rdb$database"};
}

struct Golden {
    const char* name;
    std::function<void(Given&)> build;
    Piece piece;
    PerDialect expected;
};

std::string piece(const SelectStatement& s, Piece p) {
    switch (p) {
    case Command:
        return s.command();
    case Select:
        return s.selectList();
    case Where:
        return s.whereOrHaving(false);
    case Having:
        return s.whereOrHaving(true);
    case GroupBy:
        return s.groupBy();
    case OrderBy:
        return s.orderBy();
    case Totals:
        return s.totals();
    }
    return {};
}

// Example e: a lookup text, a count and a filtered, sorted sum, with the totals row.
void exampleE(Given& s) {
    s.totals = true;
    addUnit(s.units, "Kategoria", "\"Kategoria\"", ftString, 50);
    addUnit(s.units, "Ilość", "COUNT(*)", ftInteger);
    TSqlUnitDef& sum =
        addUnit(s.units, "Wartosc Poczatkowa", "SUM(\"Wartosc Poczatkowa\")", ftCurrency);
    range(sum, true, 10000, false, 0);
    sum.SortType = sortDescending;
}

const TDateTime jan1 = TDateTime::fromDate(2024, 1, 1);

const std::vector<Golden>& goldens() {
    static const std::vector<Golden> cases = {
        {"a: plain columns",
         [](Given& s) {
             addUnit(s.units, "ID Przedmiotu", "\"ID Przedmiotu\"", ftInteger);
             addUnit(s.units, "Nazwa", "\"Nazwa\"", ftString, 60);
         },
         Command,
         all("SELECT \"ID Przedmiotu\" AS \"ID Przedmiotu\",\"Nazwa\" AS \"Nazwa\" FROM "
             "\"Tavelon\"")},
        {"no units: an empty select list", [](Given&) {}, Command, all("SELECT  FROM \"Tavelon\"")},
        {"names with double quotes stay one identifier each",
         [](Given& s) {
             s.table = "Ta\"bela";
             addUnit(s.units, "Kwota \"brutto\"", "\"Kwota\"", ftCurrency);
         },
         Command, all("SELECT \"Kwota\" AS \"Kwota \"\"brutto\"\"\" FROM \"Ta\"\"bela\"")},

        // Text patterns.
        {"b: masks in capitals",
         [](Given& s) {
             select(addUnit(s.units, "Nazwa", "\"Nazwa\"", ftString), {"kompu*", "50%?"});
         },
         Where,
         all("((UPPER(\"Nazwa\") LIKE 'KOMPU%' ESCAPE '^') OR (UPPER(\"Nazwa\") LIKE '50^%_' "
             "ESCAPE '^'))")},
        {"b: masks with case-sensitive filters",
         [](Given& s) {
             s.caseSensitive = true;
             select(addUnit(s.units, "Nazwa", "\"Nazwa\"", ftString), {"kompu*", "50%?"});
         },
         Where,
         all("((\"Nazwa\" LIKE 'kompu%' ESCAPE '^') OR (\"Nazwa\" LIKE '50^%_' ESCAPE '^'))")},
        {"b: a quote, an escaped star and Polish letters in capitals",
         [](Given& s) {
             select(addUnit(s.units, "Nazwa", "\"Nazwa\"", ftString), {"it's", "a^*b", "żółw*"});
         },
         Where,
         all("((UPPER(\"Nazwa\") LIKE 'IT''S' ESCAPE '^') OR (UPPER(\"Nazwa\") LIKE 'A*B' ESCAPE "
             "'^') OR (UPPER(\"Nazwa\") LIKE 'ŻÓŁW%' ESCAPE '^'))")},
        {"b: a quote kept in its case",
         [](Given& s) {
             s.caseSensitive = true;
             select(addUnit(s.units, "Nazwa", "\"Nazwa\"", ftString), {"it's"});
         },
         Where, all("((\"Nazwa\" LIKE 'it''s' ESCAPE '^'))")},

        // Lookup lists.
        {"c: lookup list",
         [](Given& s) {
             TSqlUnitDef& u = addUnit(s.units, "Kategoria", "\"Kategoria\"", ftString, 50);
             u.LookupTable = "Kategorie";
             select(u, {"przedmioty niskocenne", "wart. niemat. i praw."});
         },
         Where, all("UPPER(\"Kategoria\") IN ('PRZEDMIOTY NISKOCENNE','WART. NIEMAT. I PRAW.' )")},
        {"c: lookup list with case-sensitive filters",
         [](Given& s) {
             s.caseSensitive = true;
             TSqlUnitDef& u = addUnit(s.units, "Kategoria", "\"Kategoria\"", ftString, 50);
             u.LookupTable = "Kategorie";
             select(u, {"środki trwałe", "o'k"});
         },
         Where, all("\"Kategoria\" IN ('środki trwałe','o''k' )")},
        {"a lookup unit of a number type gets its list and no range",
         [](Given& s) {
             TSqlUnitDef& u = addUnit(s.units, "Grupa", "\"Grupa\"", ftInteger);
             u.LookupTable = "Grupy";
             range(u, true, 5, true, 9);
             select(u, {"1"});
         },
         Where, all("UPPER(\"Grupa\") IN ('1' )")},
        {"empty lists and types without filters add nothing",
         [](Given& s) {
             addUnit(s.units, "Nazwa", "\"Nazwa\"", ftString, 60);
             addUnit(s.units, "Kategoria", "\"Kategoria\"", ftString, 50).LookupTable = "K";
             range(addUnit(s.units, "Aktywny", "\"Aktywny\"", ftBoolean), true, 1, true, 1);
             dates(addUnit(s.units, "Zmieniono", "\"Zmieniono\"", ftDateTime), true, jan1, true,
                   jan1);
             select(addUnit(s.units, "Opis", "\"Opis\"", ftMemo), {"x*"});
         },
         Command,
         all("SELECT \"Nazwa\" AS \"Nazwa\",\"Kategoria\" AS \"Kategoria\",\"Aktywny\" AS "
             "\"Aktywny\",\"Zmieniono\" AS \"Zmieniono\",\"Opis\" AS \"Opis\" FROM \"Tavelon\"")},

        // Number, date and time ranges.
        {"d: number and date ranges",
         [](Given& s) {
             range(addUnit(s.units, "Wartosc Poczatkowa", "\"Wartosc Poczatkowa\"", ftCurrency),
                   true, 1000, true, 5000);
             dates(addUnit(s.units, "Data Ewidencji", "\"Data Ewidencji\"", ftDate), true, jan1,
                   false, TDateTime());
         },
         Where,
         {"\"Wartosc Poczatkowa\" >= 1000.00 AND \"Wartosc Poczatkowa\" <= 5000.00 AND \"Data "
          "Ewidencji\" >= '20240101'",
          "\"Wartosc Poczatkowa\" >= 1000.00 AND \"Wartosc Poczatkowa\" <= 5000.00 AND \"Data "
          "Ewidencji\" >= '20240101'",
          "\"Wartosc Poczatkowa\" >= 1000.00 AND \"Wartosc Poczatkowa\" <= 5000.00 AND \"Data "
          "Ewidencji\" >= '01/01/2024'"}},
        {"d: with an additional filter at the end",
         [](Given& s) {
             s.additionalFilter = "\"Status\" <> 'zlikwidowany'";
             dates(addUnit(s.units, "Data Ewidencji", "\"Data Ewidencji\"", ftDate), true, jan1,
                   true, TDateTime::fromDate(2024, 12, 31));
         },
         Where,
         {"\"Data Ewidencji\" >= '20240101' AND \"Data Ewidencji\" <= '20241231' AND \"Status\" "
          "<> 'zlikwidowany'",
          "\"Data Ewidencji\" >= '20240101' AND \"Data Ewidencji\" <= '20241231' AND \"Status\" "
          "<> 'zlikwidowany'",
          "\"Data Ewidencji\" >= '01/01/2024' AND \"Data Ewidencji\" <= '12/31/2024' AND "
          "\"Status\" <> 'zlikwidowany'"}},
        {"a set date format wins over the dialect's",
         [](Given& s) {
             s.dateFormat = "yyyy-mm-dd";
             dates(addUnit(s.units, "Data", "\"Data\"", ftDate), true, jan1, false, TDateTime());
         },
         Where, all("\"Data\" >= '2024-01-01'")},
        {"only the upper bound",
         [](Given& s) {
             range(addUnit(s.units, "Kwota", "\"Kwota\"", ftFloat), false, 1, true, 5000);
         },
         Where, all("\"Kwota\" <= 5000.00")},
        {"bounds keep every digit of a whole number",
         [](Given& s) {
             range(addUnit(s.units, "Kwota", "\"Kwota\"", ftCurrency), true, 123456789, true,
                   16777217);
         },
         Where, all("\"Kwota\" >= 123456789.00 AND \"Kwota\" <= 16777217.00")},
        {"every number type takes ranges",
         [](Given& s) {
             for (TFieldType t : {ftSmallint, ftInteger, ftWord, ftFloat, ftCurrency, ftAutoInc})
                 range(addUnit(s.units, "N", "n" + std::to_string(t), t), true, -2.5, false, 0);
         },
         Where,
         all("n2 >= -2.50 AND n3 >= -2.50 AND n4 >= -2.50 AND n6 >= -2.50 AND n7 >= -2.50 AND "
             "n14 >= -2.50")},
        {"a bound that is no number is left out",
         [](Given& s) {
             range(addUnit(s.units, "Kwota", "\"Kwota\"", ftCurrency), true,
                   std::numeric_limits<double>::infinity(), true,
                   std::numeric_limits<double>::quiet_NaN());
         },
         Where, all("")},
        {"time range",
         [](Given& s) {
             dates(addUnit(s.units, "Godzina", "\"Godzina\"", ftTime), true,
                   TDateTime::fromTime(8, 30, 0), true, TDateTime::fromTime(16, 0, 5));
         },
         Where, all("\"Godzina\" >= '08:30:00' AND \"Godzina\" <= '16:00:05'")},

        // Aggregates, grouping and the totals row.
        {"e: aggregates with the totals row",
         exampleE,
         Command,
         {"SELECT 1 AS \"union_order\",\"Kategoria\" AS \"Kategoria\",COUNT(*) AS "
          "\"Ilość\",SUM(\"Wartosc Poczatkowa\") AS \"Wartosc Poczatkowa\" FROM \"Tavelon\" GROUP "
          "BY \"Kategoria\" HAVING SUM(\"Wartosc Poczatkowa\") >= 10000.00 UNION ALL SELECT 2 AS "
          "\"union_order\",CAST('OGÓŁEM' AS VARCHAR(50)) AS \"sum_0\",COUNT(*) AS "
          "\"sum_1\",SUM(\"Wartosc Poczatkowa\") AS \"sum_2\" FROM \"Tavelon\" ORDER BY 1,4 DESC",
          "SELECT 1 AS \"union_order\",\"Kategoria\" AS \"Kategoria\",COUNT(*) AS "
          "\"Ilość\",SUM(\"Wartosc Poczatkowa\") AS \"Wartosc Poczatkowa\" FROM \"Tavelon\" GROUP "
          "BY 2 HAVING SUM(\"Wartosc Poczatkowa\") >= 10000.00 UNION ALL SELECT 2 AS "
          "\"union_order\",CAST('OGÓŁEM' AS VARCHAR(50)) AS \"sum_0\",COUNT(*) AS "
          "\"sum_1\",SUM(\"Wartosc Poczatkowa\") AS \"sum_2\" FROM \"Tavelon\" ORDER BY 1,4 DESC",
          "SELECT 1 AS \"union_order\",\"Kategoria\" AS \"Kategoria\",COUNT(*) AS "
          "\"Ilość\",SUM(\"Wartosc Poczatkowa\") AS \"Wartosc Poczatkowa\" FROM \"Tavelon\" GROUP "
          "BY 2 HAVING SUM(\"Wartosc Poczatkowa\") >= 10000.00 UNION ALL SELECT 2 AS "
          "\"union_order\",CAST('OGÓŁEM' AS VARCHAR(50)) AS \"sum_0\",COUNT(*) AS "
          "\"sum_1\",SUM(\"Wartosc Poczatkowa\") AS \"sum_2\" FROM \"Tavelon\" ORDER BY 1,4 DESC"}},
        {"e: a plain integer unit first",
         [](Given& s) {
             s.totals = true;
             addUnit(s.units, "ID Przedmiotu", "\"ID Przedmiotu\"", ftInteger);
             addUnit(s.units, "Ilość", "COUNT(*)", ftInteger);
         },
         Totals,
         all("UNION ALL SELECT 2 AS \"union_order\",CAST(NULL AS INTEGER) AS \"sum_0\",COUNT(*) "
             "AS \"sum_1\" FROM \"Tavelon\"")},
        {"e: a plain date unit first",
         [](Given& s) {
             s.totals = true;
             addUnit(s.units, "Data Ewidencji", "\"Data Ewidencji\"", ftDate);
         },
         Totals,
         {"UNION ALL SELECT 2 AS \"union_order\",CAST(NULL AS DATETIME) AS \"sum_0\"",
          "UNION ALL SELECT 2 AS \"union_order\",CAST(NULL AS DATE) AS \"sum_0\"",
          "UNION ALL SELECT 2 AS \"union_order\",CAST(NULL AS DATE) AS \"sum_0\" FROM "
          "rdb$database"}},
        {"without an aggregate the totals row reads no table: one row, whatever the filter",
         [](Given& s) {
             s.totals = true;
             s.additionalFilter = "\"Status\" <> 'zlikwidowany'";
             select(addUnit(s.units, "Nazwa", "\"Nazwa\"", ftString, 60), {"a*"});
         },
         Command,
         {"SELECT 1 AS \"union_order\",\"Nazwa\" AS \"Nazwa\" FROM \"Tavelon\" WHERE "
          "((UPPER(\"Nazwa\") LIKE 'A%' ESCAPE '^')) AND \"Status\" <> 'zlikwidowany' UNION ALL "
          "SELECT 2 AS \"union_order\",CAST('OGÓŁEM' AS VARCHAR(60)) AS \"sum_0\" ORDER BY 1",
          "SELECT 1 AS \"union_order\",\"Nazwa\" AS \"Nazwa\" FROM \"Tavelon\" WHERE "
          "((UPPER(\"Nazwa\") LIKE 'A%' ESCAPE '^')) AND \"Status\" <> 'zlikwidowany' UNION ALL "
          "SELECT 2 AS \"union_order\",CAST('OGÓŁEM' AS VARCHAR(60)) AS \"sum_0\" ORDER BY 1",
          "SELECT 1 AS \"union_order\",\"Nazwa\" AS \"Nazwa\" FROM \"Tavelon\" WHERE "
          "((UPPER(\"Nazwa\") LIKE 'A%' ESCAPE '^')) AND \"Status\" <> 'zlikwidowany' UNION ALL "
          "SELECT 2 AS \"union_order\",CAST('OGÓŁEM' AS VARCHAR(60)) AS \"sum_0\" FROM "
          "rdb$database ORDER BY 1"}},
        {"no units with the totals row",
         [](Given& s) { s.totals = true; },
         Command,
         {"SELECT 1 AS \"union_order\" FROM \"Tavelon\" UNION ALL SELECT 2 AS \"union_order\" "
          "ORDER BY 1",
          "SELECT 1 AS \"union_order\" FROM \"Tavelon\" UNION ALL SELECT 2 AS \"union_order\" "
          "ORDER BY 1",
          "SELECT 1 AS \"union_order\" FROM \"Tavelon\" UNION ALL SELECT 2 AS \"union_order\" "
          "FROM rdb$database ORDER BY 1"}},
        {"no totals row: no totals statement",
         [](Given& s) { addUnit(s.units, "Ilość", "COUNT(*)", ftInteger); }, Totals, all("")},
        {"every type gets a type the server takes, an unknown one a bare NULL",
         [](Given& s) {
             s.totals = true;
             addUnit(s.units, "Sztuki", "\"Sztuki\"", ftWord);
             addUnit(s.units, "Opis", "\"Opis\"", ftString, -1);
             addUnit(s.units, "Zmieniono", "\"Zmieniono\"", ftDateTime);
             addUnit(s.units, "Notatka", "\"Notatka\"", ftMemo);
             addUnit(s.units, "Inne", "\"Inne\"", ftUnknown);
             addUnit(s.units, "Aktywny", "\"Aktywny\"", ftBoolean);
             addUnit(s.units, "Kurs", "\"Kurs\"", ftFloat);
             addUnit(s.units, "Ilosc", "\"Ilosc\"", ftSmallint);
             addUnit(s.units, "Nr", "\"Nr\"", ftAutoInc);
             addUnit(s.units, "Godzina", "\"Godzina\"", ftTime);
             addUnit(s.units, "Kwota", "\"Kwota\"", ftCurrency);
             addUnit(s.units, "Ilość", "COUNT(*)", ftInteger);
         },
         Totals,
         {"UNION ALL SELECT 2 AS \"union_order\",CAST(NULL AS INTEGER) AS \"sum_0\",CAST('OGÓŁEM' "
          "AS VARCHAR(MAX)) AS \"sum_1\",CAST(NULL AS DATETIME) AS \"sum_2\",NULL AS "
          "\"sum_3\",NULL AS \"sum_4\",CAST(NULL AS BOOLEAN) AS \"sum_5\",CAST(NULL AS FLOAT) AS "
          "\"sum_6\",CAST(NULL AS SMALLINT) AS \"sum_7\",CAST(NULL AS INTEGER) AS "
          "\"sum_8\",CAST(NULL AS TIME) AS \"sum_9\",CAST(NULL AS NUMERIC(11,2)) AS \"sum_10\","
          "COUNT(*) AS \"sum_11\" FROM \"Tavelon\"",
          "UNION ALL SELECT 2 AS \"union_order\",CAST(NULL AS INTEGER) AS \"sum_0\",CAST('OGÓŁEM' "
          "AS TEXT) AS \"sum_1\",CAST(NULL AS TIMESTAMP) AS \"sum_2\",NULL AS \"sum_3\",NULL AS "
          "\"sum_4\",CAST(NULL AS BOOLEAN) AS \"sum_5\",CAST(NULL AS FLOAT) AS "
          "\"sum_6\",CAST(NULL AS SMALLINT) AS \"sum_7\",CAST(NULL AS INTEGER) AS "
          "\"sum_8\",CAST(NULL AS TIME) AS \"sum_9\",CAST(NULL AS NUMERIC(11,2)) AS \"sum_10\","
          "COUNT(*) AS \"sum_11\" FROM \"Tavelon\"",
          "UNION ALL SELECT 2 AS \"union_order\",CAST(NULL AS INTEGER) AS \"sum_0\",CAST('OGÓŁEM' "
          "AS VARCHAR(8191)) AS \"sum_1\",CAST(NULL AS TIMESTAMP) AS \"sum_2\",NULL AS "
          "\"sum_3\",NULL AS \"sum_4\",CAST(NULL AS BOOLEAN) AS \"sum_5\",CAST(NULL AS FLOAT) AS "
          "\"sum_6\",CAST(NULL AS SMALLINT) AS \"sum_7\",CAST(NULL AS INTEGER) AS "
          "\"sum_8\",CAST(NULL AS TIME) AS \"sum_9\",CAST(NULL AS NUMERIC(11,2)) AS \"sum_10\","
          "COUNT(*) AS \"sum_11\" FROM \"Tavelon\""}},
        {"label: first qualifying unit; masked skipped; length 5 gets NULL",
         [](Given& s) {
             s.totals = true;
             addUnit(s.units, "Kod", "\"Kod\"", ftString, 5);
             addUnit(s.units, "Ukryta", "\"Ukryta\"", ftString, 50).Masked = true;
             addUnit(s.units, "Nazwa", "\"Nazwa\"", ftString, 60);
             addUnit(s.units, "Opis", "\"Opis\"", ftString, 40);
         },
         Totals,
         noTableOnFirebird("UNION ALL SELECT 2 AS \"union_order\",CAST(NULL AS VARCHAR(5)) AS "
                           "\"sum_0\",CAST(NULL AS VARCHAR(50)) AS \"sum_1\",CAST('OGÓŁEM' AS "
                           "VARCHAR(60)) AS \"sum_2\",CAST(NULL AS VARCHAR(40)) AS \"sum_3\"")},
        {"label: six characters fit six, though they take nine bytes",
         [](Given& s) {
             s.totals = true;
             addUnit(s.units, "Symbol", "\"Symbol\"", ftString, 6);
             addUnit(s.units, "Nazwa", "\"Nazwa\"", ftString, 60);
         },
         Totals,
         noTableOnFirebird("UNION ALL SELECT 2 AS \"union_order\",CAST('OGÓŁEM' AS VARCHAR(6)) "
                           "AS \"sum_0\",CAST(NULL AS VARCHAR(60)) AS \"sum_1\"")},
        {"label: an aggregating text unit keeps its aggregate",
         [](Given& s) {
             s.totals = true;
             addUnit(s.units, "Ostatnia", "MAX(\"Nazwa\")", ftString, 60);
             addUnit(s.units, "Kategoria", "\"Kategoria\"", ftString, 50);
         },
         Totals,
         all("UNION ALL SELECT 2 AS \"union_order\",MAX(\"Nazwa\") AS \"sum_0\",CAST('OGÓŁEM' AS "
             "VARCHAR(50)) AS \"sum_1\" FROM \"Tavelon\"")},
        {"aggregate filters go to HAVING, a contained aggregate's to WHERE",
         [](Given& s) {
             addUnit(s.units, "Kategoria", "\"Kategoria\"", ftString, 50);
             range(addUnit(s.units, "Srednia", "SUM(\"Wartosc\")/COUNT(\"ID\")", ftCurrency), true,
                   100, false, 0);
             range(addUnit(s.units, "Suma", "SUM(\"Wartosc\")", ftCurrency), true, 10, false, 0);
         },
         Command,
         {"SELECT \"Kategoria\" AS \"Kategoria\",SUM(\"Wartosc\")/COUNT(\"ID\") AS "
          "\"Srednia\",SUM(\"Wartosc\") AS \"Suma\" FROM \"Tavelon\" WHERE "
          "SUM(\"Wartosc\")/COUNT(\"ID\") >= 100.00 GROUP BY \"Kategoria\" HAVING SUM(\"Wartosc\") "
          ">= 10.00",
          "SELECT \"Kategoria\" AS \"Kategoria\",SUM(\"Wartosc\")/COUNT(\"ID\") AS "
          "\"Srednia\",SUM(\"Wartosc\") AS \"Suma\" FROM \"Tavelon\" WHERE "
          "SUM(\"Wartosc\")/COUNT(\"ID\") >= 100.00 GROUP BY 1 HAVING SUM(\"Wartosc\") >= 10.00",
          "SELECT \"Kategoria\" AS \"Kategoria\",SUM(\"Wartosc\")/COUNT(\"ID\") AS "
          "\"Srednia\",SUM(\"Wartosc\") AS \"Suma\" FROM \"Tavelon\" WHERE "
          "SUM(\"Wartosc\")/COUNT(\"ID\") >= 100.00 GROUP BY 1 HAVING SUM(\"Wartosc\") >= 10.00"}},
        {"a column named MAX KWOTA switches GROUP BY on",
         [](Given& s) {
             addUnit(s.units, "ID", "\"ID\"", ftInteger);
             addUnit(s.units, "MAX KWOTA", "\"MAX KWOTA\"", ftCurrency);
         },
         GroupBy,
         {"\"ID\"", "1", "1"}},
        {"constant units stay selected but are not grouped",
         [](Given& s) {
             s.totals = true;
             addUnit(s.units, "Kategoria", "\"Kategoria\"", ftString, 50);
             addUnit(s.units, "Stała", "'stała'", ftString, 10).setConst(true);
             addUnit(s.units, "Ilość", "COUNT(*)", ftInteger);
         },
         Command,
         {"SELECT 1 AS \"union_order\",\"Kategoria\" AS \"Kategoria\",'stała' AS "
          "\"Stała\",COUNT(*) AS \"Ilość\" FROM \"Tavelon\" GROUP BY \"Kategoria\" UNION ALL "
          "SELECT 2 AS \"union_order\",CAST('OGÓŁEM' AS VARCHAR(50)) AS \"sum_0\",CAST(NULL AS "
          "VARCHAR(10)) AS \"sum_1\",COUNT(*) AS \"sum_2\" FROM \"Tavelon\" ORDER BY 1",
          "SELECT 1 AS \"union_order\",\"Kategoria\" AS \"Kategoria\",'stała' AS "
          "\"Stała\",COUNT(*) AS \"Ilość\" FROM \"Tavelon\" GROUP BY 2 UNION ALL SELECT 2 AS "
          "\"union_order\",CAST('OGÓŁEM' AS VARCHAR(50)) AS \"sum_0\",CAST(NULL AS VARCHAR(10)) "
          "AS \"sum_1\",COUNT(*) AS \"sum_2\" FROM \"Tavelon\" ORDER BY 1",
          "SELECT 1 AS \"union_order\",\"Kategoria\" AS \"Kategoria\",'stała' AS "
          "\"Stała\",COUNT(*) AS \"Ilość\" FROM \"Tavelon\" GROUP BY 2 UNION ALL SELECT 2 AS "
          "\"union_order\",CAST('OGÓŁEM' AS VARCHAR(50)) AS \"sum_0\",CAST(NULL AS VARCHAR(10)) "
          "AS \"sum_1\",COUNT(*) AS \"sum_2\" FROM \"Tavelon\" ORDER BY 1"}},
        {"a quoted aggregate word is no aggregate: no GROUP BY",
         [](Given& s) {
             addUnit(s.units, "Kategoria", "\"Kategoria\"", ftString, 50);
             addUnit(s.units, "Napis", "'SUM'", ftString, 3);
         },
         GroupBy, all("")},
        {"AdditionalFilter in both WHERE parts and never in HAVING",
         [](Given& s) {
             s.totals = true;
             s.additionalFilter = "\"Status\" <> 'zlikwidowany'";
             TSqlUnitDef& k = addUnit(s.units, "Kategoria", "\"Kategoria\"", ftString, 50);
             k.LookupTable = "Kategorie";
             select(k, {"x"});
             range(addUnit(s.units, "Suma", "SUM(\"Wartosc\")", ftCurrency), true, 10, false, 0);
         },
         Command,
         {"SELECT 1 AS \"union_order\",\"Kategoria\" AS \"Kategoria\",SUM(\"Wartosc\") AS "
          "\"Suma\" FROM \"Tavelon\" WHERE UPPER(\"Kategoria\") IN ('X' ) AND \"Status\" <> "
          "'zlikwidowany' GROUP BY \"Kategoria\" HAVING SUM(\"Wartosc\") >= 10.00 UNION ALL "
          "SELECT 2 AS \"union_order\",CAST('OGÓŁEM' AS VARCHAR(50)) AS "
          "\"sum_0\",SUM(\"Wartosc\") AS \"sum_1\" FROM \"Tavelon\" WHERE UPPER(\"Kategoria\") "
          "IN ('X' ) AND \"Status\" <> 'zlikwidowany' ORDER BY 1",
          "SELECT 1 AS \"union_order\",\"Kategoria\" AS \"Kategoria\",SUM(\"Wartosc\") AS "
          "\"Suma\" FROM \"Tavelon\" WHERE UPPER(\"Kategoria\") IN ('X' ) AND \"Status\" <> "
          "'zlikwidowany' GROUP BY 2 HAVING SUM(\"Wartosc\") >= 10.00 UNION ALL SELECT 2 AS "
          "\"union_order\",CAST('OGÓŁEM' AS VARCHAR(50)) AS \"sum_0\",SUM(\"Wartosc\") AS "
          "\"sum_1\" FROM \"Tavelon\" WHERE UPPER(\"Kategoria\") IN ('X' ) AND \"Status\" <> "
          "'zlikwidowany' ORDER BY 1",
          "SELECT 1 AS \"union_order\",\"Kategoria\" AS \"Kategoria\",SUM(\"Wartosc\") AS "
          "\"Suma\" FROM \"Tavelon\" WHERE UPPER(\"Kategoria\") IN ('X' ) AND \"Status\" <> "
          "'zlikwidowany' GROUP BY 2 HAVING SUM(\"Wartosc\") >= 10.00 UNION ALL SELECT 2 AS "
          "\"union_order\",CAST('OGÓŁEM' AS VARCHAR(50)) AS \"sum_0\",SUM(\"Wartosc\") AS "
          "\"sum_1\" FROM \"Tavelon\" WHERE UPPER(\"Kategoria\") IN ('X' ) AND \"Status\" <> "
          "'zlikwidowany' ORDER BY 1"}},
        {"AdditionalFilter alone",
         [](Given& s) {
             s.additionalFilter = "\"Status\" <> 'zlikwidowany'";
             addUnit(s.units, "Nazwa", "\"Nazwa\"", ftString, 60);
         },
         Command,
         all("SELECT \"Nazwa\" AS \"Nazwa\" FROM \"Tavelon\" WHERE \"Status\" <> 'zlikwidowany'")},
        {"HAVING never takes AdditionalFilter",
         [](Given& s) {
             s.additionalFilter = "\"Status\" <> 'zlikwidowany'";
             addUnit(s.units, "Ilość", "COUNT(*)", ftInteger);
         },
         Having, all("")},

        // Sorting.
        {"ORDER BY with the totals row: the third unit is column 4",
         [](Given& s) {
             s.totals = true;
             addUnit(s.units, "A", "\"A\"", ftInteger);
             addUnit(s.units, "B", "\"B\"", ftInteger);
             addUnit(s.units, "C", "\"C\"", ftInteger).SortType = sortAscending;
         },
         OrderBy, all("1,4")},
        {"ORDER BY without the totals row: the third unit is column 3",
         [](Given& s) {
             addUnit(s.units, "A", "\"A\"", ftInteger);
             addUnit(s.units, "B", "\"B\"", ftInteger);
             addUnit(s.units, "C", "\"C\"", ftInteger).SortType = sortAscending;
         },
         OrderBy, all("3")},
        {"ORDER BY follows the units' order",
         [](Given& s) {
             addUnit(s.units, "A", "\"A\"", ftInteger).SortType = sortAscending;
             addUnit(s.units, "B", "\"B\"", ftInteger);
             addUnit(s.units, "C", "\"C\"", ftInteger).SortType = sortDescending;
         },
         Command,
         all("SELECT \"A\" AS \"A\",\"B\" AS \"B\",\"C\" AS \"C\" FROM \"Tavelon\" ORDER BY 1,3 "
             "DESC")},
        {"masked units are selected too",
         [](Given& s) {
             s.totals = true;
             addUnit(s.units, "A", "\"A\"", ftInteger).Masked = true;
         },
         Select, all("1 AS \"union_order\",\"A\" AS \"A\"")},
    };
    return cases;
}

TEST(SelectStatement, GoldenStatementsInEveryDialect) {
    const ISqlUnifier dialects[] = {ISqlUnifier(""), ISqlUnifier("PostgreSQL Unicode"),
                                    ISqlUnifier("Firebird")};
    ASSERT_EQ(dialects[0].dialect(), ISqlUnifier::MsSqlServer);
    ASSERT_EQ(dialects[1].dialect(), ISqlUnifier::PostgreSql);
    ASSERT_EQ(dialects[2].dialect(), ISqlUnifier::Firebird);
    for (const Golden& g : goldens()) {
        for (int d = 0; d < 3; ++d) {
            SCOPED_TRACE(std::string(g.name) + " on " + dialects[d].serverName());
            Given given;
            g.build(given);
            SelectStatement statement(given.units, given.table, dialects[d]);
            statement.totalsRow = given.totals;
            statement.additionalFilter = given.additionalFilter;
            statement.caseSensitive = given.caseSensitive;
            statement.dateFormat = given.dateFormat;
            EXPECT_EQ(piece(statement, g.piece), g.expected[d]);
        }
    }
}

TEST(SelectStatement, MasksBecomeLikePatterns) {
    const struct {
        const char* mask;
        const char* pattern;
    } cases[] = {
        {"kompu*", "kompu%"},
        {"50%?", "50^%_"},
        {"a^*b", "a*b"},  // a literal star
        {"a^?b", "a?b"},  // a literal question mark
        {"a^xb", "a^xb"}, // a caret before another character stays with it
        {"a^%b", "a^%b"}, // a literal percent sign
        {"a^^b", "a^^b"}, // a literal caret
        {"a_b", "a^_b"},  // underscores are literal for the user
        {"abc^", "abc"},  // a caret at the end is dropped
        {"^", ""},
        {"it's", "it's"}, // quoting is the literal's business
        {"Żółw*", "Żółw%"},
        {"*?*", "%_%"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(convertMask(c.mask), c.pattern) << c.mask;
}

} // namespace
