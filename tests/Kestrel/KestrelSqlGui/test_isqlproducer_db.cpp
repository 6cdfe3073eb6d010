// The producer's statements run on the real server, over the small asset register of
// grid_fixture.sql: each returns the rows a user of the grid expects.

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/itabledefinition.h"
#include "Kestrel/KestrelSqlGui/isqlproducer.h"
#include "tests/Kestrel/KestrelBase/program_database_fixture.h"
#include "tavelon/test/test_paths.h"
#include "units.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

using namespace tavelon::kestrel;
using namespace tavelon::test;

namespace {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

// A unit for the table column, as the grid adds one.
TSqlUnitDef& column(ISqlProducer& producer, const std::string& name) {
    TSqlUnitDef* unit = producer.addColFromTableDef(name, name);
    // A missing column gives a null unit. Throwing stops the case at once with the column's name
    // in the message, where returning the reference would dereference null.
    if (!unit)
        throw std::runtime_error("no column " + name);
    return *unit;
}

// One row of the test table. build receives a producer whose units have been cleared and adds what
// the case needs. expected is compared whole, so the order of rows and cells counts. caseSensitive
// stands last with a default, so a case that doesn't need it leaves it out.
struct DbCase {
    const char* name;
    std::function<void(ISqlProducer&)> build;
    Rows expected;
    bool caseSensitive = false;
};

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<DbCase>& cases() {
    static const std::vector<DbCase> all = {
        {"example e: groups by their sum, the totals row last",
         [](ISqlProducer& p) {
             // With the totals row on, every result row starts with an extra cell: "1" for data,
             // "2" for the totals. That is why these expected rows have one cell more than the
             // units added.
             p.setTotalsRowEnabled(true);
             column(p, "Kategoria");
             addUnit(p.Units(), "Ilość", "COUNT(*)", ftInteger);
             TSqlUnitDef& sum = column(p, "Wartosc Poczatkowa");
             sum.Sql = "SUM(\"Wartosc Poczatkowa\")";
             // Only the lower bound is switched on; the 0 is not used. The bound tests each
             // group's sum, not single rows, and the totals still cover the groups it drops: 3 + 2
             // items are listed, yet the totals row counts 9.
             range(sum, true, 10000, false, 0);
             sum.SortType = sortDescending;
         },
         {{"1", "środki trwałe", "3", "123466489.00"},
          {"1", "wart. niemat. i praw.", "2", "15950.00"},
          {"2", "OGÓŁEM", "9", "123483204.50"}}},
        {"two equal data rows stay two beside the totals row",
         [](ISqlProducer& p) {
             p.setTotalsRowEnabled(true);
             // The small-letter value must find "Krzesło", since filters ignore letter case unless
             // a case asks otherwise.
             select(column(p, "Nazwa"), {"krzesło"});
             column(p, "Kategoria");
             column(p, "Wartosc Poczatkowa");
         },
         {{"1", "Krzesło", "przedmioty niskocenne", "300.00"},
          {"1", "Krzesło", "przedmioty niskocenne", "300.00"},
          {"2", "OGÓŁEM", "<null>", "<null>"}}},
        {"a filter that finds nothing still gives the totals row",
         [](ISqlProducer& p) {
             p.setTotalsRowEnabled(true);
             select(column(p, "Nazwa"), {"nic takiego"});
         },
         {{"2", "OGÓŁEM"}}},
        {"a count over nothing found is one totals row of zero",
         [](ISqlProducer& p) {
             p.setTotalsRowEnabled(true);
             select(column(p, "Nazwa"), {"nic takiego"});
             // The count gives 0 in the totals row, and no data row appears because there is no
             // name to group by.
             addUnit(p.Units(), "Ilość", "COUNT(*)", ftInteger);
         },
         {{"2", "OGÓŁEM", "0"}}},
        {"a Polish pattern in small letters finds capitals",
         [](ISqlProducer& p) {
             column(p, "ID").SortType = sortAscending;
             select(column(p, "Nazwa"), {"żółw*"});
         },
         {{"3", "Żółw ozdobny"}}},
        {"case-sensitive filters keep the letters' case",
         [](ISqlProducer& p) {
             column(p, "ID").SortType = sortAscending;
             // Only "Kabel" is written exactly as stored. "żółw*" must miss "Żółw ozdobny" and
             // "krzesło" must miss "Krzesło", though both are found when letter case is ignored.
             select(column(p, "Nazwa"), {"żółw*", "Kabel", "krzesło"});
         },
         {{"7", "Kabel"}},
         true},
        {"a percent sign and one character: 50%x, not 50ab",
         [](ISqlProducer& p) {
             column(p, "ID");
             // The percent sign has to be matched literally while ? stands for exactly one
             // character. Were % left as an SQL wildcard, "50ab" would match too.
             select(column(p, "Symbol"), {"50%?"});
         },
         {{"6", "50%x"}}},
        {"a value with a quote",
         [](ISqlProducer& p) {
             column(p, "ID");
             select(column(p, "Nazwa"), {"licencja o'reilly"});
         },
         {{"8", "Licencja O'Reilly"}}},
        {"chosen lookup values in any letter case",
         [](ISqlProducer& p) {
             column(p, "ID").SortType = sortAscending;
             // Several chosen values are alternatives: a row needs to match just one of them.
             select(column(p, "Kategoria"), {"Wart. niemat. i praw.", "PRZEDMIOTY niskocenne"});
         },
         {{"3", "przedmioty niskocenne"},
          {"4", "przedmioty niskocenne"},
          {"5", "przedmioty niskocenne"},
          {"6", "wart. niemat. i praw."},
          {"7", "przedmioty niskocenne"},
          {"8", "wart. niemat. i praw."}}},
        {"123456789 as both bounds finds the amount 123456789.00",
         [](ISqlProducer& p) {
             column(p, "ID");
             // Both bounds are inclusive, so equal bounds select exactly that amount.
             range(column(p, "Wartosc Poczatkowa"), true, 123456789, true, 123456789);
         },
         {{"9", "123456789.00"}}},
        {"number, date and time ranges and the additional filter together",
         [](ISqlProducer& p) {
             // This text is SQL, joined to the unit filters as a further condition. Rows 4 and 5
             // have the same amount, date and time, so only this condition keeps row 5 out.
             p.AdditionalFilter = "\"ID\" <> 5";
             column(p, "ID").SortType = sortAscending;
             range(column(p, "Wartosc Poczatkowa"), true, 100, true, 5000);
             dates(column(p, "Data Ewidencji"), true, TDateTime::fromDate(2024, 1, 1), true,
                   TDateTime::fromDate(2024, 3, 31));
             // Row 4 stands exactly on the upper bound, 11:00:00, and must still be found.
             dates(column(p, "Godzina"), true, TDateTime::fromTime(9, 0, 0), true,
                   TDateTime::fromTime(11, 0, 0));
         },
         {{"4", "300.00", "2024-03-10", "11:00:00"}}},
        {"a totals row over every kind of column",
         [](ISqlProducer& p) {
             p.setTotalsRowEnabled(true);
             p.AdditionalFilter = "\"ID\" <= 6";
             column(p, "ID").SortType = sortAscending;
             TSqlUnitDef& pieces = column(p, "Sztuki");
             pieces.type = ftWord;
             // Row 6 has 3 pieces, the lower bound itself, and stays in.
             range(pieces, true, 3, true, 10);
             // The totals label passes over this first text column and lands in "Opis".
             column(p, "Symbol");
             column(p, "Opis");
             column(p, "Zmieniono").type = ftDateTime;
             column(p, "Notatka");
             column(p, "Data Ewidencji");
             column(p, "Godzina");
             column(p, "Wartosc Poczatkowa");
         },
         {{"1", "4", "4", "KR", "Sala", "2024-03-10 11:00:00", "<null>", "2024-03-10", "11:00:00",
           "300.00"},
          {"1", "5", "4", "KR", "Sala", "2024-03-10 11:00:00", "<null>", "2024-03-10", "11:00:00",
           "300.00"},
          {"1", "6", "3", "50%x", "Serwerownia", "2024-04-01 12:00:00", "<null>", "2024-04-01",
           "12:00:00", "950.00"},
          {"2", "<null>", "<null>", "<null>", "OGÓŁEM", "<null>", "<null>", "<null>", "<null>",
           "<null>"}}},
        {"a column named MAX KWOTA groups by the other columns",
         [](ISqlProducer& p) {
             TSqlUnitDef& id = column(p, "ID");
             id.SortType = sortAscending;
             range(id, true, 1, true, 2);
             // The name begins like an aggregate, but each row must keep its own value: 5000.00
             // and 6000.00, not one maximum.
             column(p, "MAX KWOTA");
         },
         {{"1", "5000.00"}, {"2", "6000.00"}}},
        {"a constant unit is selected but not grouped",
         [](ISqlProducer& p) {
             p.setTotalsRowEnabled(true);
             column(p, "Kategoria");
             addUnit(p.Units(), "Stała", "'stała'", ftString, 10).setConst(true);
             // The counts run 4, 3, 2, and the totals row stays last although its 9 is the
             // largest.
             addUnit(p.Units(), "Ilość", "COUNT(*)", ftInteger).SortType = sortDescending;
         },
         {{"1", "przedmioty niskocenne", "stała", "4"},
          {"1", "środki trwałe", "stała", "3"},
          {"1", "wart. niemat. i praw.", "stała", "2"},
          {"2", "OGÓŁEM", "<null>", "9"}}},
        {"the additional filter narrows the totals row too, HAVING does not",
         [](ISqlProducer& p) {
             p.setTotalsRowEnabled(true);
             // This condition removes the two "KR" rows of 300.00 before anything is summed, so
             // the total falls from 123483204.50 to 123482604.50. The bound of 1000 below only
             // hides a group: the listed sums make 123482439.00, and the remaining 165.50 is still
             // in the total.
             p.AdditionalFilter = "\"Symbol\" <> 'KR'";
             column(p, "Kategoria");
             TSqlUnitDef& sum = column(p, "Wartosc Poczatkowa");
             sum.Sql = "SUM(\"Wartosc Poczatkowa\")";
             range(sum, true, 1000, false, 0);
             sum.SortType = sortDescending;
         },
         {{"1", "środki trwałe", "123466489.00"},
          {"1", "wart. niemat. i praw.", "15950.00"},
          {"2", "OGÓŁEM", "123482604.50"}}},
    };
    return all;
}

class GridStatementTest : public tavelon::test::ProgramDatabaseTest {
protected:
    // This hides the base class's static function, so it calls that one itself, before the script
    // is loaded. One load serves the whole suite because the tests here only read the tables.
    static void SetUpTestSuite() {
        DatabaseTest::SetUpTestSuite();
        loadScript(tavelon::test::sourcePath("tests/Kestrel/KestrelSqlGui/grid_fixture.sql"));
    }

    void SetUp() override {
        ProgramDatabaseTest::SetUp();
        definition_ = std::make_unique<ITableDefinition>(nullptr);
        definition_->setTableName("Przedmioty");
        TASTableColumnDef* remarks = findByAlias(definition_->columns(), "Uwagi");
        ASSERT_NE(remarks, nullptr);
        // The column must be hidden before setTableDef below, which fills the producer's units
        // from the definition.
        remarks->setHiddenForUser(true);
        producer_ = std::make_unique<ISqlProducer>();
        producer_->setTableDef(definition_.get());
    }
    void TearDown() override {
        // The setting is static, shared by all producers. Resetting it here keeps a test that
        // stopped halfway from changing the next one.
        ISqlProducer::setCaseSensitiveFilters(false);
        // The producer goes first because it was given a plain pointer to the definition.
        producer_.reset();
        definition_.reset();
        ProgramDatabaseTest::TearDown();
    }

    Rows run(const std::string& sql) { return rows(sql); }

    std::unique_ptr<ITableDefinition> definition_;
    std::unique_ptr<ISqlProducer> producer_;
};

TEST_F(GridStatementTest, EveryFormReturnsTheRowsTheUserExpects) {
    for (const DbCase& c : cases()) {
        SCOPED_TRACE(c.name);
        ISqlProducer producer;
        producer.setTableDef(definition_.get());
        // setTableDef has already added units for the table's columns; each case starts from none.
        producer.Units().Clear();
        c.build(producer);
        // The setting matters while the statement is generated, so it is switched back before the
        // statement runs.
        ISqlProducer::setCaseSensitiveFilters(c.caseSensitive);
        const std::string sql = producer.generateSelectCommand();
        ISqlProducer::setCaseSensitiveFilters(false);
        EXPECT_EQ(run(sql), c.expected) << sql;
    }
}

TEST_F(GridStatementTest, TheWholeTableWithItsTotalsRowLeavesTheHiddenColumnOut) {
    TtASCollection<TSqlUnitDef>& units = producer_->Units();
    ASSERT_EQ(units.Count(), 12);
    for (int i = 0; i < units.Count(); ++i)
        EXPECT_NE(units.Items(i)->DisplayName(), "Uwagi");
    TSqlUnitDef* pieces = findByAlias(units, "Sztuki");
    TSqlUnitDef* changed = findByAlias(units, "Zmieniono");
    TSqlUnitDef* id = findByAlias(units, "ID");
    ASSERT_TRUE(pieces && changed && id);
    pieces->type = ftWord;
    changed->type = ftDateTime;
    id->SortType = sortAscending;
    producer_->setTotalsRowEnabled(true);

    const std::string sql = producer_->generateSelectCommand();
    std::unique_ptr<TmQuery> query = database_->openQuery(sql);
    ASSERT_NE(query, nullptr) << sql;
    // The 12 units and the leading cell that tells data from totals.
    ASSERT_EQ(query->FieldCount(), 13);
    for (int i = 0; i < query->FieldCount(); ++i)
        EXPECT_NE(query->Fields(i).FieldName(), "Uwagi");

    // The statement runs a second time here: the query above served to check field names, this one
    // gives the cell texts.
    const Rows rows = run(sql);
    ASSERT_EQ(rows.size(), 10u);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(rows[i][0], "1");
        EXPECT_EQ(rows[i][1], std::to_string(i + 1));
    }
    // The label in the first text column long enough for it, NULL everywhere else.
    Row totals(13, "<null>");
    // Cell 0 is the row mark and cell 1 the ID, so cell 2 is the first that can hold the label.
    totals[0] = "2";
    totals[2] = "OGÓŁEM";
    EXPECT_EQ(rows.back(), totals);
}

} // namespace
