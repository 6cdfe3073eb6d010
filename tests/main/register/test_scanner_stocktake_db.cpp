// Against the real server over the sample data: scanned places translated through the location
// lookup tables, the existence of a scanned item, and a stocktake deleted together with its
// committees or not at all.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelBase/tstrings.h"
#include "main/register/register_context.h"
#include "main/register/scanner_codes.h"
#include "main/register/stocktake_rules.h"
#include "tavelon/test/test_paths.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::assets;
using Lines = std::vector<std::string>;

namespace {

// The sample scripts run once per suite, in their numbered order and after the base set-up. The
// tests of a suite therefore share one set of data.
class SampleDatabaseTest : public tavelon::test::ProgramDatabaseTest {
protected:
    static void SetUpTestSuite() {
        ProgramDatabaseTest::SetUpTestSuite();
        for (const char* file : {"010_vocabularies.sql", "020_assets.sql", "030_operations.sql",
                                 "040_stocktaking.sql", "050_settings.sql"})
            loadScript(std::string(tavelon::test::sourcePath("db/sample")) + "/" + file);
    }

    // Gives the first column of each row as text. A query that could not be opened ends the loop
    // at once, so it looks the same as one without rows.
    Lines rows(const std::string& sql) {
        Lines out;
        for (auto query = database_->openQuery(sql); query && !query->Eof(); query->Next())
            out.push_back(query->Fields(0).AsString());
        return out;
    }
};

// Adds nothing to its base, but its own name makes it a suite of its own, with its own loading of
// the sample.
class ScannedPlacesDb : public SampleDatabaseTest {};

// Two steps are checked together: the location columns are listed from the table's definition,
// then each is described with its lookup table and lookup columns. These descriptions are what
// resolving a scanned place works from.
TEST_F(ScannedPlacesDb, LocationColumnsCarryTheirLookupColumns) {
    ITableDefinition definition(nullptr);
    definition.setTableName("Tavelon");
    TStringList locations;
    locationColumnsOf(definition, locations);
    const std::vector<PlaceColumn> columns = describePlaceColumns(definition, locations);
    // Stops the test on another count, because the lines below index both entries.
    ASSERT_EQ(columns.size(), 2u);
    EXPECT_EQ(columns[0].name, "Budynek");
    EXPECT_EQ(columns[0].lookupTable, "Budynki");
    EXPECT_EQ(columns[0].lookupColumns, Lines{"Kod"});
    EXPECT_EQ(columns[1].name, "Pomieszczenie");
    EXPECT_EQ(columns[1].lookupTable, "Pomieszczenia");
    EXPECT_EQ(columns[1].lookupColumns, Lines{"Kod"});
}

// The same resolving as with plain maps, now with the real lookup function asking the server.
// "BIU" becomes "Biurowiec", "101" becomes "Pokój 101", and the third part has no column.
TEST_F(ScannedPlacesDb, CodesAreTranslatedThroughTheLookupTables) {
    ITableDefinition definition(nullptr);
    definition.setTableName("Tavelon");
    TStringList locations;
    locationColumnsOf(definition, locations);
    const std::vector<PlaceColumn> columns = describePlaceColumns(definition, locations);

    const ResolvedPlace place = resolvePlace("BIU/101/zbędne", columns, &lookupPlacePart);
    EXPECT_EQ(place.error, "");
    EXPECT_EQ(place.parts, (Lines{"Biurowiec", "Pokój 101"}));

    // The building is known and only the room is not, yet no part of the place is returned.
    const ResolvedPlace unknown = resolvePlace("BIU/999", columns, &lookupPlacePart);
    EXPECT_TRUE(unknown.parts.empty());
    EXPECT_EQ(unknown.error,
              "nie znaleziono kodu \"999\" w kolumnie \"Kod\" w tabeli \"Pomieszczenia\"");

    // A quote in a scanned code is a value, never part of the statement.
    const ResolvedPlace quoted = resolvePlace("B' OR ''='", columns, &lookupPlacePart);
    // The text has no slash, so all of it is the first part, and the failure is reported for the
    // building's table with the quotes unchanged.
    EXPECT_EQ(quoted.error,
              "nie znaleziono kodu \"B' OR ''='\" w kolumnie \"Kod\" w tabeli \"Budynki\"");
}

// "012" finds the same item as "12", so the id is compared as a number. 999999 is a number the
// server can compare and merely is not there. The twenty-digit id is beyond a 64-bit integer, and
// it must not be reported as a missing item.
TEST_F(ScannedPlacesDb, ItemsAreFoundByTheirIdAsText) {
    EXPECT_EQ(itemPresence("012"), ItemPresence::Present);
    EXPECT_EQ(itemPresence("12"), ItemPresence::Present);
    EXPECT_EQ(itemPresence("999999"), ItemPresence::Missing);
    // An id the server cannot compare with its numbers cannot be read at all.
    EXPECT_EQ(itemPresence("99999999999999999999"), ItemPresence::Unreadable);
}

// Each test starts with stocktake A having committees K1 and K2, and B having K1. The shared name
// K1 shows whether a deletion keeps to its own stocktake.
class StocktakeDeletionDb : public SampleDatabaseTest {
protected:
    void SetUp() override {
        SampleDatabaseTest::SetUp();
        // A trigger left by an interrupted run would refuse the delete on the next line, so it
        // goes first.
        db().execute("DROP TRIGGER IF EXISTS keep_stocktakes ON \"Spisy\"");
        // Committees of A and B go with their stocktakes by the key, so they need no delete of
        // their own before being inserted again.
        db().execute("DELETE FROM \"Spisy\" WHERE \"Nazwa\" IN ('A', 'B')");
        db().execute("INSERT INTO \"Spisy\" VALUES ('A', DATE '2025-01-02', NULL, NULL, NULL), "
                     "('B', DATE '2025-01-03', NULL, NULL, NULL)");
        db().execute("INSERT INTO \"Komisje\" VALUES ('A', 'K1', NULL, NULL), "
                     "('A', 'K2', NULL, NULL), ('B', 'K1', NULL, NULL)");
    }
    // The trigger is dropped before its function, because PostgreSQL will not drop a function that
    // a trigger still uses. Only one test creates them, hence IF EXISTS.
    void TearDown() override {
        db().execute("DROP TRIGGER IF EXISTS keep_stocktakes ON \"Spisy\"");
        db().execute("DROP FUNCTION IF EXISTS keep_stocktakes()");
        SampleDatabaseTest::TearDown();
    }
    // Each committee reads as "A/K1", sorted, so the lists can be compared directly. The filter
    // leaves out the sample's own rows.
    Lines committees() {
        return rows("SELECT \"Nazwa Spisu\" || '/' || \"Nazwa\" FROM \"Komisje\" WHERE "
                    "\"Nazwa Spisu\" IN ('A', 'B') ORDER BY 1");
    }
    Lines stocktakes() {
        return rows("SELECT \"Nazwa\" FROM \"Spisy\" WHERE \"Nazwa\" IN ('A', 'B') ORDER BY 1");
    }
};

// B keeps its K1 although A's committee of that name is gone. The last check shows that the
// deletion closed the transaction it worked in.
TEST_F(StocktakeDeletionDb, TheStocktakeGoesWithItsCommitteesOnly) {
    EXPECT_TRUE(deleteStocktakeWithCommittees(*database_, "A", "WHERE \"Nazwa\"='A'"));
    EXPECT_EQ(stocktakes(), Lines{"B"});
    EXPECT_EQ(committees(), Lines{"B/K1"});
    EXPECT_FALSE(database_->InTransaction());
}

TEST_F(StocktakeDeletionDb, ARefusedDeletionKeepsTheCommittees) {
    db().execute("CREATE FUNCTION keep_stocktakes() RETURNS trigger AS $$ BEGIN "
                 "RAISE EXCEPTION 'stocktakes are kept'; END $$ LANGUAGE plpgsql");
    // The trigger fires for each stocktake row about to be deleted, and its exception makes the
    // server refuse the statement. Deleting committees is not hindered by it, so finding them all
    // afterwards shows that the deletion is all or nothing.
    db().execute("CREATE TRIGGER keep_stocktakes BEFORE DELETE ON \"Spisy\" FOR EACH ROW "
                 "EXECUTE FUNCTION keep_stocktakes()");
    EXPECT_FALSE(deleteStocktakeWithCommittees(*database_, "A", "WHERE \"Nazwa\"='A'"));
    EXPECT_EQ(stocktakes(), (Lines{"A", "B"}));
    EXPECT_EQ(committees(), (Lines{"A/K1", "A/K2", "B/K1"}));
    EXPECT_FALSE(database_->InTransaction());
}

// The condition matches no stocktake, which the server does not treat as an error. The function
// must still return false and keep A's committees, although the name it was given is theirs.
TEST_F(StocktakeDeletionDb, ARowGoneMeanwhileDeletesNothing) {
    EXPECT_FALSE(deleteStocktakeWithCommittees(*database_, "A", "WHERE \"Nazwa\"='C'"));
    EXPECT_EQ(committees(), (Lines{"A/K1", "A/K2", "B/K1"}));
}

// A quote inside a name is doubled, so "O'Brien" stays one text in the filter.
TEST_F(StocktakeDeletionDb, NamesAreValuesInTheStatements) {
    EXPECT_EQ(committeesFilter("O'Brien"), "\"Nazwa Spisu\"='O''Brien'");
    EXPECT_EQ(stocktakeViewName("2011"), "#SPIS_2011");
    // Only the row's own committees go (with it, by the key); a quote cannot widen the delete.
    EXPECT_TRUE(deleteStocktakeWithCommittees(*database_, "B' OR 'x'='x", "WHERE \"Nazwa\"='B'"));
    // The given name matches no committee, and B/K1 goes only because its stocktake does. Had the
    // quote ended the text, 'x'='x' would have been true for each row and A's committees would be
    // gone too.
    EXPECT_EQ(committees(), (Lines{"A/K1", "A/K2"}));
}

} // namespace
