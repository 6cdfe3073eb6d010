// The lookup lists of the filter dialog that depend on another column, against the real server
// on the tables of filter_lookup_fixture.sql.

#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelSqlGui/filterdialoglogic.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "tavelon/test/test_paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::test;

namespace {

using Lines = std::vector<std::string>;

// Each test gets a new table definition and producer over script tables that are loaded once for
// the suite. Tests change the units and the sorting flag freely, since neither outlives the test.
class FilterLookups : public ProgramDatabaseTest {
protected:
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        loadScript(
            tavelon::test::sourcePath("tests/Kestrel/KestrelSqlGui/filter_lookup_fixture.sql"));
    }
    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        table_ = std::make_unique<ITableDefinition>(nullptr);
        table_->setTableName("Maszyny");
        producer_ = std::make_unique<ISqlProducer>(nullptr);
        producer_->setTableDef(table_.get());
        // The later tests count on this set of units, and one of them on "Typ" being at index 0.
        ASSERT_EQ(producer_->Units().Count(), 3);
    }
    // The producer was given a plain pointer to the table definition, so it goes first, and both
    // go before the base fixture is torn down.
    void TearDown() override {
        producer_.reset();
        table_.reset();
        ProgramDatabaseTest::TearDown();
    }

    TSqlUnitDef& unit(const std::string& name) {
        TSqlUnitDef* found = findByAlias(producer_->Units(), name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }

    std::unique_ptr<ITableDefinition> table_;
    std::unique_ptr<ISqlProducer> producer_;
};

TEST_F(FilterLookups, TwoSelectedMastersGiveTheUnionOfTheirListsWithoutDuplicates) {
    unit("Typ").FilterSettings().ListSelected().Add("A");
    unit("Typ").FilterSettings().ListSelected().Add("B");
    // A lists m2, m1 and B lists m1, m3. The lists are joined in the order of the masters and a
    // repeated value keeps its first place, hence m2, m1, m3.
    EXPECT_EQ(filterListEntries(*producer_, unit("Model")), (Lines{"m2", "m1", "m3"}));

    // Set after the table was handed to the producer: the flag is read when the entries are asked
    // for, and it sorts the joined list as a whole.
    table_->setSortedLookups(true);
    EXPECT_EQ(filterListEntries(*producer_, unit("Model")), (Lines{"m1", "m2", "m3"}));
}

TEST_F(FilterLookups, NoSelectedMasterGivesTheValuesOfAllItsEntries) {
    // C has no table of its own: the fallback's values come in.
    EXPECT_EQ(filterListEntries(*producer_, unit("Model")), (Lines{"m2", "m1", "m3", "inny"}));
    // The order of the given suffixes decides the result: B brings m1, m3, A adds only m2, and the
    // second B adds nothing.
    EXPECT_EQ(dependentLookupValues(*producer_, unit("Model"), {"B", "A", "B"}),
              (Lines{"m1", "m3", "m2"}));
}

TEST_F(FilterLookups, AMasterAbsentFromTheUnitsIsTakenFromTheTableDefinition) {
    // Deleting the item also takes it out of its collection, which the next assertion confirms.
    delete producer_->Units().Items(0); // "Typ" leaves the units
    ASSERT_EQ(findByAlias(producer_->Units(), "Typ"), nullptr);
    bool found = false;
    EXPECT_EQ(masterSuffixValues(*producer_, unit("Model"), found), (Lines{"A", "B", "C"}));
    EXPECT_TRUE(found);
    EXPECT_EQ(filterListEntries(*producer_, unit("Model")), (Lines{"m2", "m1", "m3", "inny"}));
}

TEST_F(FilterLookups, AMasterKnownNowhereGivesTheLookupTableWithoutASuffix) {
    // Starts as the opposite of the expected answer, so the check below proves that the call
    // really wrote it.
    bool found = true;
    EXPECT_TRUE(masterSuffixValues(*producer_, unit("Czesc"), found).empty());
    EXPECT_FALSE(found);
    EXPECT_EQ(filterListEntries(*producer_, unit("Czesc")), Lines{"wspólny"});
    // The column keeps its master for every later use.
    EXPECT_EQ(unit("Czesc").lookupTableSuffixField(), "Brak");
}

} // namespace
