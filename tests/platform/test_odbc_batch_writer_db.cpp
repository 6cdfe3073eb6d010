// The batch writer against the real server, one body for its set-based and its per-row form.

#include "platform/odbc/batch_writer.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/odbc_error.h"
#include "tests/support/database_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tavelon::odbc;
using tavelon::test::DatabaseTest;

namespace {

const std::vector<std::string> kTypes = {"bigint", "numeric", "text", "date", "timestamp"};

// Inserts every row; "{rows}" in the set-based form.
BatchStatement insertInto(const std::string& table) {
    return {"INSERT INTO \"" + table + "\" SELECT * FROM {rows}",
            "INSERT INTO \"" + table + "\" VALUES ({0},{1},{2},{3},{4})", false};
}

class BatchWriterForms : public DatabaseTest, public ::testing::WithParamInterface<BatchForm> {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        for (const char* table : {"Written", "Copied"})
            db().execute(std::string("CREATE TABLE \"") + table +
                         "\" (\"id\" BIGINT PRIMARY KEY, "
                         "\"amount\" NUMERIC(15,2) CHECK (\"amount\" >= 0), \"name\" TEXT, "
                         "\"day\" DATE, \"at\" TIMESTAMP)");
    }
    void TearDown() override {
        db().execute("DROP TABLE IF EXISTS \"Written\", \"Copied\"");
        DatabaseTest::TearDown();
    }

    BatchWriter writer(std::vector<BatchStatement> statements, std::size_t chunkRows = 5000) {
        return BatchWriter(db(), kTypes, std::move(statements), GetParam(), chunkRows);
    }

    static std::vector<Value> plainRow(int i) {
        return {Value(std::int64_t{i}), Value(Decimal{std::to_string(i) + ".25"}),
                Value("Środek " + std::to_string(i)), Value(Date{2026, 1 + i % 12, 1 + i % 28}),
                Value()};
    }

    void insertPlain(int rows) {
        BatchWriter w = writer({insertInto("Written")});
        for (int i = 0; i < rows; ++i)
            w.add(plainRow(i));
        ASSERT_EQ(w.finish(), static_cast<std::size_t>(rows));
    }

    std::int64_t count(const std::string& table) {
        return db().query("SELECT COUNT(*) FROM \"" + table + "\"").at(0, 0).integer();
    }
};

TEST_P(BatchWriterForms, HostileValuesArriveAsSent) {
    const std::vector<std::string> texts = {"'",
                                            "\\",
                                            ",",
                                            "{}",
                                            "\"",
                                            "a\"b\\c,d{e}f",
                                            "NULL",
                                            "",
                                            " spaced ",
                                            "zażółć gęślą jaźń ŁÓDŹ",
                                            "\\\\\"",
                                            "'; DROP TABLE \"Written\"; --",
                                            "line\nbreak\ttab"};
    const std::vector<std::string> amounts = {"9999999999999.99", "-9999999999999.99", "0.01",
                                              "123456789012.34", "0.00"};
    std::vector<std::vector<Value>> rows;
    for (std::size_t i = 0; i < texts.size() + 2; ++i) {
        const bool nulls = i >= texts.size();
        rows.push_back(
            {Value(static_cast<std::int64_t>(i) * std::int64_t{1000000007}),
             nulls ? Value() : Value(Decimal{amounts[i % amounts.size()]}),
             nulls ? Value() : Value(texts[i]),
             nulls ? Value()
                   : Value(Date{1999 + static_cast<int>(i), 12, 31 - static_cast<int>(i)}),
             nulls ? Value()
                   : Value(Timestamp{{2026, 2, 28}, {23, 59, static_cast<int>(i)}, 123456000})});
    }
    db().execute("ALTER TABLE \"Written\" DROP CONSTRAINT \"Written_amount_check\"");
    {
        Transaction transaction(db());
        // Small chunks: the values cross chunk borders too.
        BatchWriter w = writer({insertInto("Written")}, 4);
        for (const auto& row : rows)
            w.add(row);
        EXPECT_EQ(w.finish(), rows.size());
        transaction.commit();
    }
    const ResultSet stored = db().query("SELECT * FROM \"Written\" ORDER BY \"id\"");
    ASSERT_EQ(stored.rowCount(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(stored.row(r), rows[r]) << "row " << r << ": " << rows[r][2].toString();
}

TEST_P(BatchWriterForms, TextWithNulIsRefusedNamingTheRow) {
    BatchWriter w = writer({insertInto("Written")});
    w.add(plainRow(0));
    try {
        w.add({Value(std::int64_t{1}), Value(Decimal{"1.00"}), Value(std::string("a\0b", 3)),
               Value(), Value()});
        FAIL() << "a NUL character was accepted";
    } catch (const BatchError& e) {
        EXPECT_EQ(e.row(), 1u);
        EXPECT_EQ(e.sqlstate(), "22021");
        EXPECT_NE(std::string(e.what()).find("NUL"), std::string::npos) << e.what();
    }
    // The refused row is not part of the batch; the others still go.
    w.add(plainRow(2));
    EXPECT_EQ(w.finish(), 2u);
    EXPECT_EQ(count("Written"), 2);
}

TEST_P(BatchWriterForms, RefusedRowIsNamedAndRollbackLeavesNothing) {
    // An UPDATE of the amounts and a copy of the updated rows into a second table per chunk; the
    // refused row stands first, last of a full chunk and last of all.
    const int total = 4500;
    insertPlain(total);
    for (std::size_t bad : {std::size_t{0}, std::size_t{1999}, std::size_t{4499}}) {
        try {
            Transaction transaction(db());
            BatchWriter w(
                db(), {"bigint", "numeric"},
                {{"UPDATE \"Written\" AS t SET \"amount\" = v.a FROM {rows} AS v(k, a) "
                  "WHERE t.\"id\" = v.k",
                  "UPDATE \"Written\" SET \"amount\" = {1} WHERE \"id\" = {0}", true},
                 {"INSERT INTO \"Copied\" SELECT * FROM \"Written\" WHERE \"id\" = "
                  "ANY({0})",
                  "INSERT INTO \"Copied\" SELECT * FROM \"Written\" WHERE \"id\" = {0}", false}},
                GetParam(), 2000);
            for (int i = 0; i < total; ++i)
                w.add({Value(std::int64_t{i}),
                       Value(Decimal{static_cast<std::size_t>(i) == bad ? "-1.00" : "7.00"})});
            w.finish();
            transaction.commit();
            ADD_FAILURE() << "the refused row " << bad << " was accepted";
        } catch (const BatchError& e) {
            EXPECT_EQ(e.row(), bad) << e.what();
            EXPECT_EQ(e.sqlstate(), "23514") << e.what();
        }
        EXPECT_TRUE(db().autoCommit());
        EXPECT_EQ(count("Copied"), 0) << "bad row " << bad;
        EXPECT_EQ(
            db().query("SELECT COUNT(*) FROM \"Written\" WHERE \"amount\" = 7").at(0, 0).integer(),
            0)
            << "bad row " << bad;
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, BatchWriterForms,
                         ::testing::Values(BatchForm::SetBased, BatchForm::PerRow),
                         [](const auto& info) {
                             return info.param == BatchForm::SetBased ? std::string("SetBased")
                                                                      : std::string("PerRow");
                         });

class BatchWriterSetBased : public DatabaseTest {};

TEST_F(BatchWriterSetBased, AnUpdateThatMissesARowNamesIt) {
    db().execute("CREATE TEMPORARY TABLE \"Keys\" (\"id\" BIGINT PRIMARY KEY, \"n\" INTEGER)");
    db().execute("INSERT INTO \"Keys\" SELECT i, 0 FROM generate_series(0, 99) AS i");
    Transaction transaction(db());
    BatchWriter w(
        db(), {"bigint"},
        {{"UPDATE \"Keys\" AS t SET \"n\" = 1 FROM {rows} AS v(k) WHERE t.\"id\" = v.k", "", true}},
        BatchForm::Automatic);
    ASSERT_TRUE(w.setBased());
    try {
        for (std::int64_t k : {1, 2, 3, 500, 4})
            w.add({Value(k)});
        w.finish();
        FAIL() << "a missing key was not noticed";
    } catch (const BatchError& e) {
        EXPECT_EQ(e.row(), 3u) << e.what();
    }
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM \"Keys\" WHERE \"n\" = 1").at(0, 0).integer(), 0);
}

TEST_F(BatchWriterSetBased, OutsideATransactionARefusedChunkLeavesNothing) {
    db().execute("CREATE TEMPORARY TABLE \"Small\" (\"id\" BIGINT PRIMARY KEY CHECK (\"id\" < 5))");
    BatchWriter w(db(), {"bigint"}, {{"INSERT INTO \"Small\" SELECT * FROM {rows}", "", false}},
                  BatchForm::SetBased, 3);
    try {
        for (std::int64_t k : {0, 1, 2, 9, 3, 4})
            w.add({Value(k)});
        FAIL() << "the refused row was accepted";
    } catch (const BatchError& e) {
        EXPECT_EQ(e.row(), 3u);
    }
    // The first chunk was committed on its own; of the second nothing, the search included.
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM \"Small\"").at(0, 0).integer(), 3);
    EXPECT_TRUE(db().autoCommit());
}

TEST_F(BatchWriterSetBased, InATransactionTheChunksBeforeARefusedOneStay) {
    db().execute("CREATE TEMPORARY TABLE \"Small\" (\"id\" BIGINT PRIMARY KEY CHECK (\"id\" < 5))");
    Transaction transaction(db());
    BatchWriter w(db(), {"bigint"}, {{"INSERT INTO \"Small\" SELECT * FROM {rows}", "", false}},
                  BatchForm::SetBased, 3);
    EXPECT_THROW(
        {
            for (std::int64_t k : {0, 1, 2, 3, 4, 9})
                w.add({Value(k)});
        },
        BatchError);
    // The transaction goes on: the first chunk is in, nothing of the refused one.
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM \"Small\"").at(0, 0).integer(), 3);
    transaction.rollback();
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM \"Small\"").at(0, 0).integer(), 0);
}

TEST_F(BatchWriterSetBased, ArrayTextReadsBackAsTheValues) {
    const std::vector<Value> values = {Value("{\"a\",b}"), Value(),      Value("NULL"),
                                       Value(""),          Value("\\N"), Value("ąę\\\"")};
    const ResultSet back =
        db().query("SELECT v FROM unnest(CAST(? AS text[])) WITH ORDINALITY AS u(v, n) ORDER BY n",
                   {Value(BatchWriter::arrayText(values))});
    ASSERT_EQ(back.rowCount(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.at(i, 0), values[i]) << i;
    EXPECT_THROW(BatchWriter::arrayText(std::vector<Value>{Value(std::string("\0", 1))}), Error);
}

} // namespace
