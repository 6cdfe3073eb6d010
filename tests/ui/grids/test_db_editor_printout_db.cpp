// What the table editor's printouts hand to the report generators, on the real server: the
// masked columns, the order column of the totals row, the statement, the data source and the
// saved view as title.
#include "tests/ui/core/description_fixture.h"
#include "ui/core/database.h"
#include "ui/core/table_definition.h"
#include "ui/grids/db_editor_printout.h"
#include "ui/grids/sql_producer.h"
#include "ui/grids/view_manager.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::DescriptionTest;
using tavelon::test::utf8;

namespace {

using Items = std::vector<std::string>;

// Flattens each constant to "array|key|value", for example "masked|Nazwa|1", so that one
// comparison covers content and order and a failure prints readably.
Items items(const std::vector<ReportArrayConstant>& constants) {
    Items result;
    for (const ReportArrayConstant& c : constants)
        result.push_back((c.array + "|" + c.key + "|" + c.value).utf8_string());
    return result;
}

class EditorPrintout : public DescriptionTest {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        // Saved views live in the database, so they are removed before and after each test; one
        // left behind could turn up as a title.
        db().execute("DELETE FROM \"_VIEWS\"");
        db().execute("CREATE TABLE \"Srodki\" (\"Nazwa\" VARCHAR(40), \"Kwota\" NUMERIC(15,2), "
                     "\"Uwagi\" VARCHAR(40))");
        describe("Srodki", "Nazwa", "Type", "string");
        describe("Srodki", "Kwota", "Type", "currency");
        describe("Srodki", "Uwagi", "Type", "string");
        table_ = std::make_unique<TableDefinition>(database(), "Srodki");
        producer_ = std::make_unique<SqlProducer>();
        producer_->setTableDef(table_.get());
        // The tests look at the units and at the text of the statement, so the producer need not
        // fetch rows.
        producer_->disableUpdating();
    }
    void TearDown() override {
        // Reverse order of dependence: the view manager first, then the producer, then the
        // definition to which the producer holds a pointer.
        views_.reset();
        producer_.reset();
        table_.reset();
        db().execute("DELETE FROM \"_VIEWS\"");
        DescriptionTest::TearDown();
    }

    // Returns a reference into the producer's own list, so masking the result changes the
    // producer. An unknown name fails the test and yields the first unit, which keeps the
    // reference valid as long as there is a unit.
    SqlUnitDef& unit(const char* name) {
        for (SqlUnitDef& u : producer_->units())
            if (u.displayName() == utf8(name))
                return u;
        ADD_FAILURE() << "no unit " << name;
        return producer_->units().front();
    }

    std::unique_ptr<TableDefinition> table_;
    std::unique_ptr<SqlProducer> producer_;
    // Null except in the title test, so the other tests run without a view manager of the fixture.
    std::unique_ptr<ViewManager> views_;
};

TEST_F(EditorPrintout, TheListHidesTheMaskedUnitsInOrderAndTheOrderColumnLast) {
    // Masked in the opposite order to the columns on purpose: the expected list follows the units,
    // "Nazwa" before "Uwagi", and not the order of the calls.
    unit("Uwagi").setMasked(true);
    unit("Nazwa").setMasked(true);
    const ListPrintout printout = listPrintout(*producer_, &database());
    EXPECT_EQ(items(printout.arrayConstants),
              (Items{"masked|Nazwa|1", "masked|Uwagi|1", "masked|union_order|1"}));
    ASSERT_EQ(printout.constants.size(), 1u);
    EXPECT_EQ(printout.constants[0].name, "HEADER");
    EXPECT_EQ(printout.constants[0].value, "");
    EXPECT_EQ(printout.sql, producer_->queryString());
    EXPECT_EQ(printout.dataSource, database().aliasName());
    EXPECT_FALSE(printout.dataSource.empty());
}

TEST_F(EditorPrintout, NoMaskedUnitStillHidesTheOrderColumn) {
    // The order column is hidden though no unit is masked. The null database is accepted too and
    // gives an empty data source.
    EXPECT_EQ(items(listPrintout(*producer_, nullptr).arrayConstants),
              (Items{"masked|union_order|1"}));
    EXPECT_EQ(listPrintout(*producer_, nullptr).dataSource, "");
}

TEST_F(EditorPrintout, TheTitleIsTheCurrentSavedViewOrNothing) {
    EXPECT_EQ(listPrintout(*producer_, &database()).title, "") << "no view manager";
    views_ = std::make_unique<ViewManager>(database());
    // Constructing a manager also makes it the global one, and it is there that the printout looks
    // for the title.
    ASSERT_EQ(ViewManager::get(), views_.get());
    EXPECT_EQ(listPrintout(*producer_, &database()).title, "") << "no current view";
    const wxString name = utf8("Środki w użyciu");
    ASSERT_TRUE(views_->saveView(producer_.get(), name));
    views_->setCurrentView(producer_.get(), name);
    EXPECT_EQ(listPrintout(*producer_, &database()).title, name);
}

TEST_F(EditorPrintout, TheRecordLeavesOutMaskedUnitsAndWithTotalsTheOrderColumn) {
    unit("Kwota").setMasked(true);
    // The flag tells whether there is a totals row. Only then does the record hold the order
    // column that has to be left out.
    EXPECT_EQ(recordPrintoutLeftOut(producer_->units(), false), (std::set<wxString>{"Kwota"}));
    EXPECT_EQ(recordPrintoutLeftOut(producer_->units(), true),
              (std::set<wxString>{"Kwota", "union_order"}));
}

TEST(RecordPrintoutTitle, TheRowCountedFromOne) {
    // Grid rows count from 0 and the title from 1, so row 4 becomes "Record No. 5".
    EXPECT_EQ(recordPrintoutTitle(4), "Record No. 5");
    EXPECT_EQ(recordPrintoutTitle(0), "Record No. 1");
}

} // namespace
