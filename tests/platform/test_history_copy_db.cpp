// The history copy against the real server: exactly the rows of the given keys are copied, in
// the row form and in both batch forms, with one key column and with two.

#include "platform/history_copy.h"
#include "platform/odbc/batch_writer.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/statement.h"
#include "tavelon/test/database_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::odbc;
using namespace tavelon::platform;
using tavelon::test::DatabaseTest;

namespace {

class HistoryCopyDb : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // Two key columns with names that need quoting; one the keys never pick apart alone.
        for (const char* table : {"Assets", "Assets History"})
            db().execute(std::string("CREATE TABLE \"") + table +
                         "\" (\"ID \"\"x\"\"\" BIGINT, \"Rok\" INTEGER, \"Nazwa\" TEXT)");
        db().execute("INSERT INTO \"Assets\" SELECT i, 2020 + i % 3, 'środek ' || i "
                     "FROM generate_series(1, 30) AS i");
    }
    void TearDown() override {
        db().execute("DROP TABLE IF EXISTS \"Assets\", \"Assets History\"");
        DatabaseTest::TearDown();
    }

    // The copied rows as "id/year", in order.
    std::vector<std::string> copied() {
        const ResultSet rows = db().query("SELECT \"ID \"\"x\"\"\" || '/' || \"Rok\" FROM "
                                          "\"Assets History\" ORDER BY \"ID \"\"x\"\"\", \"Rok\"");
        std::vector<std::string> out;
        for (std::size_t r = 0; r < rows.rowCount(); ++r)
            out.push_back(rows.at(r, 0).toString());
        return out;
    }
};

TEST_F(HistoryCopyDb, RowCopyCopiesTheOneRowOfItsKeys) {
    const std::vector<KeyConstant> keys = {{"ID \"x\"", "7"}, {"Rok", "2021"}};
    Statement statement(db());
    EXPECT_EQ(statement.executeDirect(rowHistoryCopy("Assets History", "Assets", keys)), 1);
    EXPECT_EQ(copied(), std::vector<std::string>{"7/2021"});
    // A key that finds no row, and no key at all, copy nothing.
    for (const std::vector<KeyConstant>& none :
         {std::vector<KeyConstant>{{"ID \"x\"", "7"}, {"Rok", "2020"}}, std::vector<KeyConstant>{}})
        db().execute(rowHistoryCopy("Assets History", "Assets", none));
    EXPECT_EQ(copied(), std::vector<std::string>{"7/2021"});
}

class HistoryCopyBatchDb : public HistoryCopyDb, public ::testing::WithParamInterface<BatchForm> {
protected:
    void copy(const std::vector<std::string>& keyColumns, const std::vector<std::string>& types,
              const std::vector<std::vector<Value>>& rows) {
        const BatchStatement statement{
            batchHistoryCopy("Assets History", "Assets", keyColumns, KeyBatchForm::SetBased),
            batchHistoryCopy("Assets History", "Assets", keyColumns, KeyBatchForm::PerRow), false};
        BatchWriter writer(db(), types, {statement}, GetParam(), 2);
        for (const std::vector<Value>& row : rows)
            writer.add(row);
        writer.finish();
    }
};

TEST_P(HistoryCopyBatchDb, OneKeyColumnCopiesExactlyItsKeys) {
    // Chunks of two: the keys cross chunk borders; 99 is no row's key.
    copy({"ID \"x\""}, {"bigint"},
         {{Value(std::int64_t{3})},
          {Value(std::int64_t{12})},
          {Value(std::int64_t{99})},
          {Value(std::int64_t{30})},
          {Value(std::int64_t{1})}});
    EXPECT_EQ(copied(), (std::vector<std::string>{"1/2021", "3/2020", "12/2020", "30/2020"}));
}

TEST_P(HistoryCopyBatchDb, TwoKeyColumnsMatchAsPairs) {
    // 4 is in 2021, so (4, 2020) finds nothing though each half matches some row.
    copy({"ID \"x\"", "Rok"}, {"bigint", "integer"},
         {{Value(std::int64_t{4}), Value(std::int64_t{2020})},
          {Value(std::int64_t{4}), Value(std::int64_t{2021})},
          {Value(std::int64_t{5}), Value(std::int64_t{2022})}});
    EXPECT_EQ(copied(), (std::vector<std::string>{"4/2021", "5/2022"}));
}

INSTANTIATE_TEST_SUITE_P(Forms, HistoryCopyBatchDb,
                         ::testing::Values(BatchForm::SetBased, BatchForm::PerRow),
                         [](const auto& info) {
                             return info.param == BatchForm::SetBased ? std::string("SetBased")
                                                                      : std::string("PerRow");
                         });

} // namespace
