// The report statements as the servers that are not run here get them: the current date and
// derived tables in each dialect, names and texts quoted whatever they hold.

#include "ui/core/sql_unifier.h"
#include "ui/stocktaking/stocktaking_reports.h"

#include <gtest/gtest.h>

#include <string>

using namespace tavelon::ui;

namespace {

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
std::size_t occurrences(const std::string& text, const std::string& piece) {
    std::size_t count = 0;
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

struct Statements {
    std::string inventory;
    std::string differences;
};

// Both statements are built from the same names and filter, so a test can check them side by side;
// the commission reaches only the inventory one. Neither text starts with SELECT, so whoever runs
// it has to put that in front.
Statements statements(const SqlUnifier& dialect, const wxString& name = "Spis",
                      const wxString& commission = "Komisja") {
    return {inventoryItemsSql(name, "\"Budynek\" = 'A'", "Historia", "ID Przedmiotu", "Nazwa",
                              "\"Budynek\"", commission, dialect)
                .utf8_string(),
            differencesSql(name, "\"Budynek\" = 'A'", "Historia", "ID Przedmiotu", "Nazwa", dialect)
                .utf8_string()};
}

TEST(StocktakingReportStatements, EachDialectGetsItsDateAndDerivedTables) {
    struct Case {
        const char* driver;
        const char* periodEnd;
        const char* derivedAlias; // how the derived table q1 is named
    };
    // Oracle takes no AS before the alias of a derived table, the other two are given one.
    // COALESCE puts the server's date in place of a missing end date, so a stocktaking that is
    // still open has a period too.
    const Case cases[] = {
        {"Firebird", "COALESCE(\"Data zakończenia\", CURRENT_DATE)", ") AS q1, ("},
        {"SQL Server", "COALESCE(\"Data zakończenia\", GETDATE())", ") AS q1, ("},
        {"Oracle", "COALESCE(\"Data zakończenia\", CURRENT_DATE)", ") q1, ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.driver);
        const Statements made = statements(SqlUnifier(c.driver));
        for (const std::string& sql : {made.inventory, made.differences}) {
            EXPECT_GE(occurrences(sql, c.periodEnd), 1u) << sql;
            EXPECT_GE(occurrences(sql, c.derivedAlias), 1u) << sql;
        }
        // Every derived table is named: four in the stocktaking statement, sixteen in the other.
        const bool oracle = std::string(c.driver) == "Oracle";
        // The text ") AS q" does not contain ") q", so no alias is counted in both forms.
        // Expecting zero of the other form shows that no derived table kept the wrong one. The
        // number is left off the alias so that q0, q1 and the rest all count.
        EXPECT_EQ(occurrences(made.inventory, ") AS q"), oracle ? 0u : 4u) << made.inventory;
        EXPECT_EQ(occurrences(made.inventory, ") q"), oracle ? 4u : 0u) << made.inventory;
        EXPECT_EQ(occurrences(made.differences, ") AS q"), oracle ? 0u : 16u) << made.differences;
        EXPECT_EQ(occurrences(made.differences, ") q"), oracle ? 16u : 0u) << made.differences;
        // With position 0 rfind can match only at the very start, which makes this a test of the
        // prefix.
        EXPECT_EQ(made.inventory.rfind("DISTINCT \"ID Przedmiotu\", \"Nazwa\", \"Ozn Inwent\", "
                                       "\"Wartosc Poczatkowa\", \"Budynek\" FROM (",
                                       0),
                  0u)
            << made.inventory;
        EXPECT_NE(made.inventory.find("AND \"Zrodlo Danych\" = 'Komisja' GROUP BY"),
                  std::string::npos);
    }
}

TEST(StocktakingReportStatements, NamesAndTextsAreQuotedWhateverTheyHold) {
    const SqlUnifier oracle("Oracle");
    const Statements made = statements(oracle, "Spis O'Brien", "Komisja \"1\" 'A'");
    // Take out every properly quoted occurrence: no part of a name is left outside quotes.
    for (std::string sql : {made.inventory, made.differences}) {
        EXPECT_GE(occurrences(sql, "'Spis O''Brien'"), 2u) << sql;
        // 15 is the length of the quoted name: 2 outer quotes, 6 for "Spis O", 2 for the doubled
        // apostrophe and 5 for "Brien". Each pass shortens the text, so the loop ends.
        for (auto at = sql.find("'Spis O''Brien'"); at != std::string::npos;
             at = sql.find("'Spis O''Brien'"))
            sql.erase(at, 15);
        EXPECT_EQ(sql.find("Brien"), std::string::npos) << sql;
    }
    // In a text value only apostrophes are doubled, double quotes stay single. The three
    // apostrophes at the end are the doubled one after A and the closing quote.
    EXPECT_NE(made.inventory.find("\"Zrodlo Danych\" = 'Komisja \"1\" ''A'''"), std::string::npos)
        << made.inventory;

    // In table and column names the rule is reversed: the double quote is the one doubled, so
    // Hist"oria is written "Hist""oria".
    const wxString quotedTable =
        inventoryItemsSql("Spis", "", "Hist\"oria", "Klucz \"K\"", "Nazwa", "", "", oracle);
    EXPECT_TRUE(quotedTable.Contains("FROM \"Hist\"\"oria\""));
    EXPECT_TRUE(quotedTable.Contains("ORDER BY \"Klucz \"\"K\"\"\""));
    EXPECT_EQ(locationList(wxArrayString()), "");
    wxArrayString columns;
    columns.Add("Budynek");
    columns.Add("Pokój \"2\"");
    EXPECT_EQ(locationList(columns), "\"Budynek\", \"Pokój \"\"2\"\"\"");
}

TEST(StocktakingReportStatements, AnEmptyFilterLeavesOnlyTheStatementsOwnConditions) {
    const SqlUnifier firebird("Firebird");
    const std::string inventory = inventoryItemsSql("Spis", "", "Historia", "ID Przedmiotu",
                                                    "Nazwa", "\"Budynek\"", "", firebird)
                                      .utf8_string();
    // Without a filter and a commission the innermost table has no condition of its own, so no
    // WHERE may be left dangling before the bracket.
    EXPECT_NE(inventory.find("SELECT \"ID Przedmiotu\" AS k0, \"Data Danych\" AS d0 FROM "
                             "\"Historia\" ) AS q0"),
              std::string::npos)
        << inventory;
    EXPECT_EQ(inventory.find("Zrodlo Danych"), std::string::npos);
    const std::string differences =
        differencesSql("Spis", "", "Historia", "ID Przedmiotu", "Nazwa", firebird).utf8_string();
    // Here the WHERE stays, because the differences statement adds its confirmation condition
    // itself; an empty filter must not leave a stray AND beside it.
    EXPECT_NE(differences.find("SELECT \"ID Przedmiotu\" AS k0, \"Data Danych\" AS d0 FROM "
                               "\"Historia\" WHERE \"Dane Potwierdzone\"='tak') AS q0"),
              std::string::npos)
        << differences;
}

} // namespace
