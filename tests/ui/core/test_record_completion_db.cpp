// The whole record behind a row of a browsing view, on the real server.
#include "tests/ui/core/description_fixture.h"
#include "ui/core/query.h"
#include "ui/core/table_definition.h"

#include <gtest/gtest.h>

using namespace tavelon::ui;
using tavelon::test::DescriptionTest;
using tavelon::test::LogCapture;

namespace {

// Checks how a row of a browsing view leads to the full record of its table. The fixture creates a
// table without a primary key constraint and names its key columns in the column descriptions
// instead. Each test builds a TableDefinition from them, opens a view and passes the definition to
// completeRow(), which takes the key values from the view's current row and returns a second query
// to step through.
class LibraryRecordCompletion : public DescriptionTest {
protected:
    void SetUp() override {
        DescriptionTest::SetUp();
        db().execute("CREATE TABLE \"Rejestr\" (\"Rok\" INTEGER, \"Nr\" VARCHAR(10), "
                     "\"Nazwa\" VARCHAR(20), \"Data\" DATE)");
        db().execute("INSERT INTO \"Rejestr\" VALUES (2008, 'A''1', 'pierwszy', '2008-01-02'), "
                     "(2008, 'B', 'drugi', NULL), (2009, 'A''1', 'trzeci', NULL), "
                     "(2009, NULL, 'bez numeru', NULL)");
        // Rok and Nr form the key together. The server enforces neither, which lets the fixture
        // store a row whose Nr is NULL.
        describe("Rejestr", "Rok", "Type", "integer");
        describe("Rejestr", "Rok", "PrimaryKey", "1");
        describe("Rejestr", "Nr", "Type", "string");
        describe("Rejestr", "Nr", "PrimaryKey", "1");
    }
};

TEST_F(LibraryRecordCompletion, AFreshViewIsMovedToItsFirstRowAndGivesTheWholeRecord) {
    TableDefinition table(database(), "Rejestr");
    Query view = database().openQuery(
        "SELECT \"Nr\", \"Rok\" FROM \"Rejestr\" ORDER BY \"Rok\" DESC, \"Nazwa\" DESC");
    ASSERT_TRUE(view.fetchPending());
    Query record = view.completeRow(table);
    ASSERT_TRUE(record.isValid()) << database().lastError();
    // completeRow() had to fetch to learn the key values, so nothing is pending any more.
    EXPECT_FALSE(view.fetchPending());
    ASSERT_TRUE(record.next());
    EXPECT_EQ(record["Nazwa"].GetString(), "trzeci");
    // 'A''1' occurs in both 2008 and 2009, so a second row here would mean that Rok was left out
    // of the condition.
    EXPECT_FALSE(record.next());

    // A later row; the key text with a quote in it is a literal.
    ASSERT_TRUE(view.next());
    // Two steps are needed: the row after "trzeci" is "bez numeru", whose NULL key cannot be
    // completed.
    ASSERT_TRUE(view.next());
    record = view.completeRow(table);
    ASSERT_TRUE(record.next());
    EXPECT_EQ(record["Nazwa"].GetString(), "pierwszy");
    EXPECT_TRUE(record["Data"].GetDateTime().IsValid());
    ASSERT_TRUE(view.next());
    record = view.completeRow(table);
    ASSERT_TRUE(record.next());
    EXPECT_EQ(record["Nazwa"].GetString(), "drugi");
}

TEST_F(LibraryRecordCompletion, AMissingOrNullKeyIsLoggedAndGivesNoQuery) {
    TableDefinition table(database(), "Rejestr");
    LogCapture log;
    Query withoutKey = database().openQuery("SELECT \"Rok\", \"Nazwa\" FROM \"Rejestr\"");
    EXPECT_FALSE(withoutKey.completeRow(table).isValid());
    EXPECT_TRUE(log.contains(wxLOG_Error, "Required column \"Nr\" missing from current view.\n"
                                          "This column identifies the record and must exist"));

    // Here the key column is present and its value is NULL, which is logged with a message of its
    // own.
    Query nullKey = database().openQuery("SELECT * FROM \"Rejestr\" WHERE \"Nr\" IS NULL");
    EXPECT_FALSE(nullKey.completeRow(table).isValid());
    EXPECT_TRUE(log.contains(wxLOG_Error,
                             "Selected record has NULL value in column \"Nr\".\nAll selected "
                             "records must contain value in this column"));

    // A view without rows cannot name a record.
    Query empty = database().openQuery("SELECT * FROM \"Rejestr\" WHERE \"Rok\" = 1");
    EXPECT_FALSE(empty.completeRow(table).isValid());
    EXPECT_FALSE(Query().completeRow(table).isValid());
}

TEST_F(LibraryRecordCompletion, ATableWithoutKeysGivesAllItsRows) {
    db().execute("CREATE TABLE \"Luzne\" (\"A\" INTEGER)");
    db().execute("INSERT INTO \"Luzne\" VALUES (1), (2), (3)");
    TableDefinition table(database(), "Luzne");
    // The view shares no column with the table. With no key described, nothing is looked up in it
    // and no condition narrows the result.
    Query view = database().openQuery("SELECT 7 AS \"cokolwiek\"");
    Query all = view.completeRow(table);
    ASSERT_TRUE(all.isValid());
    int rows = 0;
    while (all.next())
        ++rows;
    EXPECT_EQ(rows, 3);
}

} // namespace
