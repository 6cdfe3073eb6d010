// The batch writer against the real server, one body for its set-based and its per-row form.

#include "platform/odbc/batch_writer.h"
#include "platform/odbc/connection.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/server_columns.h"
#include "tavelon/test/database_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace tavelon::odbc;
using tavelon::test::DatabaseTest;

namespace {

// The column types in the order of the tables' columns: entry n describes value n of each row and
// is what {n} stands for in a per-row statement. plainRow gives its values in the same order.
const std::vector<std::string> kTypes = {"bigint", "numeric", "text", "date", "timestamp"};

// Inserts every row; "{rows}" in the set-based form.
BatchStatement insertInto(const std::string& table) {
    // The first text is the set-based form, the second the per-row form with {n} for the row's
    // value n. The last flag is true for the UPDATEs in these tests, where a row that matches
    // nothing is an error; a plain insert leaves it false.
    return {"INSERT INTO \"" + table + "\" SELECT * FROM {rows}",
            "INSERT INTO \"" + table + "\" VALUES ({0},{1},{2},{3},{4})", false};
}

// Each TEST_P here runs once per BatchForm, which writer() takes from GetParam(). "Written"
// receives the rows; "Copied", of the same shape, is the target of a second statement in the same
// chunk. The tables are made anew for each test, so a test may alter them freely.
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

    // The writer works on db(), the connection the tests open their transactions on, so a rollback
    // there takes the written rows along. Tests pass a small chunkRows to make rows cross chunk
    // borders.
    BatchWriter writer(std::vector<BatchStatement> statements, std::size_t chunkRows = 5000) {
        return BatchWriter(db(), kTypes, std::move(statements), GetParam(), chunkRows);
    }

    // Row 13 is (13, 13.25, "Środek 13", 2026-02-14, NULL): month 1 + 13 % 12 = 2, day 1 + 13 % 28
    // = 14. Days stop at 28, so every month takes them. Amounts end in .25, which lets a test tell
    // an untouched row from an updated one.
    static std::vector<Value> plainRow(int i) {
        return {Value(std::int64_t{i}), Value(Decimal{std::to_string(i) + ".25"}),
                Value("Środek " + std::to_string(i)), Value(Date{2026, 1 + i % 12, 1 + i % 28}),
                Value()};
    }

    void insertPlain(int rows) {
        BatchWriter w = writer({insertInto("Written")});
        for (int i = 0; i < rows; ++i)
            w.add(plainRow(i));
        // finish() sends the rows that did not fill a chunk and returns the count over all chunks.
        // An ASSERT that fails here leaves only this helper, not the test that called it.
        ASSERT_EQ(w.finish(), static_cast<std::size_t>(rows));
    }

    std::int64_t count(const std::string& table) {
        return db().query("SELECT COUNT(*) FROM \"" + table + "\"").at(0, 0).integer();
    }
};

TEST_P(BatchWriterForms, HostileValuesArriveAsSent) {
    // Quotes, backslashes, commas and braces have a meaning in PostgreSQL's array text or in SQL.
    // The word NULL and the empty text must come back as texts, apart from the real NULLs of the
    // last two rows.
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
    // The first two are the limits of NUMERIC(15,2), with thirteen digits before the point.
    const std::vector<std::string> amounts = {"9999999999999.99", "-9999999999999.99", "0.01",
                                              "123456789012.34", "0.00"};
    std::vector<std::vector<Value>> rows;
    // 13 texts and two rows of NULLs make 15 rows, which go in chunks of 4, 4, 4 and 3.
    for (std::size_t i = 0; i < texts.size() + 2; ++i) {
        const bool nulls = i >= texts.size();
        // From i = 3 on the id passes the 32-bit range (3000000021), so a value narrowed on the
        // way would show. The ids rise with i, which keeps the ordered result in step with rows.
        rows.push_back(
            {Value(static_cast<std::int64_t>(i) * std::int64_t{1000000007}),
             nulls ? Value() : Value(Decimal{amounts[i % amounts.size()]}),
             nulls ? Value() : Value(texts[i]),
             nulls ? Value()
                   : Value(Date{1999 + static_cast<int>(i), 12, 31 - static_cast<int>(i)}),
             nulls ? Value()
                   : Value(Timestamp{{2026, 2, 28}, {23, 59, static_cast<int>(i)}, 123456000})});
    }
    // The negative amounts would break the CHECK. The name is the one PostgreSQL gives to an
    // unnamed check on a column: table, column, "check".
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
        // The length is passed because the text would otherwise end at its NUL, as "a". Only add()
        // stands in the try, so the refusal must come from there and not wait for finish().
        w.add({Value(std::int64_t{1}), Value(Decimal{"1.00"}), Value(std::string("a\0b", 3)),
               Value(), Value()});
        FAIL() << "a NUL character was accepted";
    } catch (const BatchError& e) {
        // Rows are counted from 0, so the second one added is row 1.
        EXPECT_EQ(e.row(), 1u);
        // 22021 is PostgreSQL's code for a character that is not in the repertoire.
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
    // The stored amounts end in .25, so the 7.00 written below can be told from anything already
    // there.
    insertPlain(total);
    // With chunks of 2000 the borders lie after rows 1999 and 3999. Row 1999 closes the first
    // chunk; row 4499 closes the short last one, which only finish() sends.
    for (std::size_t bad : {std::size_t{0}, std::size_t{1999}, std::size_t{4499}}) {
        try {
            Transaction transaction(db());
            // This writer has columns of its own, key and new amount. The copy runs after the
            // update within each chunk. In its set-based text {0} stands for the whole array of
            // keys, hence ANY; in the per-row text it is a single key.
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
            // The row is counted over the whole batch, not within its chunk.
            EXPECT_EQ(e.row(), bad) << e.what();
            EXPECT_EQ(e.sqlstate(), "23514") << e.what();
        }
        EXPECT_TRUE(db().autoCommit());
        // When row 4499 is the bad one, the two full chunks before it had already copied 4000
        // rows; the rollback has to take those back as well.
        EXPECT_EQ(count("Copied"), 0) << "bad row " << bad;
        EXPECT_EQ(
            db().query("SELECT COUNT(*) FROM \"Written\" WHERE \"amount\" = 7").at(0, 0).integer(),
            0)
            << "bad row " << bad;
    }
}

// Rows converted on another thread go as one chunk of their own after the rows added before
// them, whatever the writer's chunk size; a refused value or row is named among them, and over
// every row written once sent.
TEST_P(BatchWriterForms, RowsMadeApartAreWrittenAfterTheRowsAddedBefore) {
    {
        // Chunks of four, so the nine rows made apart would not fit one chunk of the ordinary
        // kind.
        BatchWriter w = writer({insertInto("Written")}, 4);
        w.add(plainRow(0));
        BatchWriter::Rows apart = w.rows();
        // The thread only converts values into its own Rows and sends nothing. It is joined at
        // once, so apart is never used from two threads at a time.
        std::thread([&] {
            for (int i = 1; i < 10; ++i)
                apart.add(plainRow(i));
            try {
                apart.add({Value(std::int64_t{99}), Value(Decimal{"1.00"}),
                           Value(std::string("a\0b", 3)), Value(), Value()});
                ADD_FAILURE() << "a NUL character was accepted";
            } catch (const BatchError& e) {
                // Until they are written, rows made apart count from their own start: nine are in,
                // so the refused one is 9.
                EXPECT_EQ(e.row(), 9u);
                EXPECT_EQ(e.sqlstate(), "22021");
            }
        }).join();
        EXPECT_EQ(apart.size(), 9u);
        // Row 0 is still waiting in the writer and must go out before these nine.
        w.write(std::move(apart));
        // All ten are sent at this point, without waiting for finish().
        EXPECT_EQ(w.rowsWritten(), 10u);
        // Writing an empty set adds nothing: the total below is 1 + 9 + 0 + 1 = 11.
        w.write(w.rows());
        w.add(plainRow(10));
        EXPECT_EQ(w.finish(), 11u);
    }
    const ResultSet stored = db().query("SELECT * FROM \"Written\" ORDER BY \"id\"");
    ASSERT_EQ(stored.rowCount(), 11u);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(stored.row(static_cast<std::size_t>(i)), plainRow(i)) << "row " << i;

    // The second part uses the same ids from 0 again.
    db().execute("DELETE FROM \"Written\"");
    try {
        Transaction transaction(db());
        BatchWriter w = writer({insertInto("Written")}, 4);
        // Rows 0 to 3 fill a chunk and are sent by add(); row 4 still waits when the rows made
        // apart arrive.
        for (int i = 0; i < 5; ++i)
            w.add(plainRow(i));
        BatchWriter::Rows apart = w.rows();
        // Row 8 is the fourth of the rows made apart. Once sent it is named by its place in the
        // whole batch: 5 added before it plus index 3.
        for (int i = 5; i < 11; ++i) {
            std::vector<Value> row = plainRow(i);
            if (i == 8)
                row[1] = Value(Decimal{"-1.00"});
            apart.add(row);
        }
        w.write(std::move(apart));
        ADD_FAILURE() << "the refused row was accepted";
    } catch (const BatchError& e) {
        EXPECT_EQ(e.row(), 8u) << e.what();
        EXPECT_EQ(e.sqlstate(), "23514") << e.what();
    }
    // The chunk of rows 0 to 3 had been accepted, but the transaction was never committed.
    EXPECT_EQ(count("Written"), 0);

    // Rows of another writer's columns are refused before anything runs.
    BatchWriter w = writer({insertInto("Written")});
    BatchWriter other(db(), {"bigint"},
                      {{"INSERT INTO \"Copied\" (\"id\") SELECT * FROM {rows}",
                        "INSERT INTO \"Copied\" (\"id\") VALUES ({0})", false}},
                      GetParam());
    // One bigint column against the five of w.
    EXPECT_THROW(w.write(other.rows()), Error);
}

// The last argument names each instance after its form in the test's name, where googletest would
// otherwise put an index.
INSTANTIATE_TEST_SUITE_P(Forms, BatchWriterForms,
                         ::testing::Values(BatchForm::SetBased, BatchForm::PerRow),
                         [](const auto& info) {
                             return info.param == BatchForm::SetBased ? std::string("SetBased")
                                                                      : std::string("PerRow");
                         });

// Cases that matter for the set-based form alone, so most of their statements leave the per-row
// text empty. The tables are temporary: they belong to the session and PostgreSQL drops them with
// it.
class BatchWriterSetBased : public DatabaseTest {};

TEST_F(BatchWriterSetBased, AnUpdateThatMissesARowNamesIt) {
    db().execute("CREATE TEMPORARY TABLE \"Keys\" (\"id\" BIGINT PRIMARY KEY, \"n\" INTEGER)");
    // Ids 0 to 99, so key 500 below is missing.
    db().execute("INSERT INTO \"Keys\" SELECT i, 0 FROM generate_series(0, 99) AS i");
    // Declared outside the try, this transaction is still open in the last check, which therefore
    // sees what the writer itself undid and not the effect of a rollback.
    Transaction transaction(db());
    BatchWriter w(
        db(), {"bigint"},
        {{"UPDATE \"Keys\" AS t SET \"n\" = 1 FROM {rows} AS v(k) WHERE t.\"id\" = v.k", "", true}},
        BatchForm::Automatic);
    // The statement has no per-row text, so the test makes sense only if Automatic chose the
    // set-based form.
    ASSERT_TRUE(w.setBased());
    try {
        for (std::int64_t k : {1, 2, 3, 500, 4})
            w.add({Value(k)});
        // Five rows do not fill a default chunk, so the update runs here.
        w.finish();
        FAIL() << "a missing key was not noticed";
    } catch (const BatchError& e) {
        // Key 500 is the fourth row added, index 3; the server raises no error for it, as an
        // UPDATE that matches nothing succeeds.
        EXPECT_EQ(e.row(), 3u) << e.what();
    }
    // Keys 1, 2, 3 and 4 did match, yet none of them keeps its change.
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM \"Keys\" WHERE \"n\" = 1").at(0, 0).integer(), 0);
}

TEST_F(BatchWriterSetBased, OutsideATransactionARefusedChunkLeavesNothing) {
    db().execute("CREATE TEMPORARY TABLE \"Small\" (\"id\" BIGINT PRIMARY KEY CHECK (\"id\" < 5))");
    // Chunks of three: {0, 1, 2} passes, {9, 3, 4} is refused.
    BatchWriter w(db(), {"bigint"}, {{"INSERT INTO \"Small\" SELECT * FROM {rows}", "", false}},
                  BatchForm::SetBased, 3);
    try {
        // add() sends a chunk as soon as it is full, so the error comes while adding 4, though the
        // row it names is 9. No finish() is needed.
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
    // The chunks are {0, 1, 2} and {3, 4, 9}; the refused row stands last, after two good ones.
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
    // The chunk kept so far belongs to the caller's transaction, so it goes with it. In PostgreSQL
    // a failed statement blocks its transaction until a rollback, to a savepoint at least, so the
    // count above could run only because the writer had undone its refused chunk.
    transaction.rollback();
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM \"Small\"").at(0, 0).integer(), 0);
}

// A chunk's statements run with its arrays bound but unprepared: preparing costs the driver a
// round trip, and deallocating one more, for statements most writers run once (a saved view
// over a network waited for four of them). What the session held prepared while each statement
// ran is kept by a trigger; the values still arrive as sent, in and out of a transaction.
TEST_F(BatchWriterSetBased, ChunksRunTheirStatementsWithoutPreparingThem) {
    db().execute("CREATE TEMPORARY TABLE \"Target\" (\"id\" BIGINT PRIMARY KEY, \"t\" TEXT)");
    // The serial number keeps the order in which the statements ran.
    db().execute("CREATE TEMPORARY TABLE \"Seen\" (\"n\" SERIAL, \"prepared\" BIGINT)");
    // Unlike the tables, the function is not temporary: it outlives the session unless dropped,
    // and OR REPLACE takes over one left by an earlier run.
    db().execute(
        "CREATE OR REPLACE FUNCTION tavelon_prepared_seen() RETURNS trigger LANGUAGE plpgsql AS $$ "
        "BEGIN INSERT INTO \"Seen\"(\"prepared\") "
        "SELECT count(*) FROM pg_prepared_statements; RETURN NULL; END $$");
    // FOR EACH STATEMENT records one row per statement, however many rows the statement writes.
    db().execute("CREATE TRIGGER \"seen\" AFTER INSERT OR UPDATE ON \"Target\" "
                 "FOR EACH STATEMENT EXECUTE FUNCTION tavelon_prepared_seen()");
    // The UPDATE finds the rows its chunk has just inserted, so the order of the two matters: the
    // other way round it would match nothing.
    const std::vector<BatchStatement> statements{
        {"INSERT INTO \"Target\" SELECT * FROM {rows}", "", false},
        {"UPDATE \"Target\" AS t SET \"t\" = v.x || '!' FROM {rows} AS v(k, x) WHERE t.\"id\" = "
         "v.k",
         "", true}};
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "in a transaction" : "outside a transaction");
        // The trigger fires on INSERT and UPDATE only, so clearing the table leaves no entry in
        // "Seen".
        db().execute("DELETE FROM \"Target\"");
        db().execute("DELETE FROM \"Seen\"");
        // An optional lets one body run with and without a transaction around it.
        std::optional<Transaction> transaction;
        if (inTransaction)
            transaction.emplace(db());
        BatchWriter w(db(), {"bigint", "text"}, statements, BatchForm::SetBased, 3);
        // Seven rows in chunks of three go as 3, 3 and 1. The quote and the question mark in the
        // text would upset a statement that had the values pasted in or took the mark for a
        // parameter.
        for (std::int64_t k = 0; k < 7; ++k)
            w.add({Value(k), Value("'; " + std::to_string(k) + " ?")});
        EXPECT_EQ(w.finish(), 7u);
        if (transaction)
            transaction->commit();
        // Three chunks of two statements each.
        const ResultSet seen = db().query("SELECT \"prepared\" FROM \"Seen\" ORDER BY \"n\"");
        ASSERT_EQ(seen.rowCount(), 6u);
        for (std::size_t r = 0; r < seen.rowCount(); ++r)
            EXPECT_EQ(seen.at(r, 0).integer(), 0) << "statement " << r;
        // Row 6 is alone in the last chunk, which only finish() sends; its "!" shows that the
        // UPDATE ran for that chunk too.
        EXPECT_EQ(db().query("SELECT \"t\" FROM \"Target\" WHERE \"id\" = 6").at(0, 0).text(),
                  "'; 6 ?!");
        EXPECT_EQ(db().query("SELECT COUNT(*) FROM \"Target\"").at(0, 0).integer(), 7);
    }
    // CASCADE drops the trigger that depends on the function.
    db().execute("DROP FUNCTION tavelon_prepared_seen() CASCADE");
}

// A chunk also ends at kChunkBytes of array texts, or at the bytes the writer was given: wide
// rows go in several statements, rows made apart count as full by the same rule, and a refused
// row leaves the chunks before it.
TEST_F(BatchWriterSetBased, WideRowsEndAChunkAtItsBytes) {
    db().execute("CREATE TEMPORARY TABLE \"Wide\" (\"id\" BIGINT PRIMARY KEY "
                 "CHECK (\"id\" <> 5), \"t\" TEXT)");
    // The first size is left to the writer's default, the second is passed to it, so both ways of
    // setting the limit are tried.
    for (const std::size_t bytes : {BatchWriter::kChunkBytes, 4 * BatchWriter::kChunkBytes}) {
        SCOPED_TRACE(testing::Message() << bytes << " bytes");
        db().execute("DELETE FROM \"Wide\"");
        // Three of them pass the bytes, two do not.
        const std::string wide(bytes / 3 + 1, 'x');
        const std::vector<BatchStatement> insert{
            {"INSERT INTO \"Wide\" SELECT * FROM {rows}", "", false}};
        // 5000 rows per chunk are far from reached here, so only the bytes can end one.
        BatchWriter w =
            bytes == BatchWriter::kChunkBytes
                ? BatchWriter(db(), {"bigint", "text"}, insert, BatchForm::SetBased)
                : BatchWriter(db(), {"bigint", "text"}, insert, BatchForm::SetBased, 5000, bytes);
        // These rows serve only to ask full() and are never written.
        BatchWriter::Rows apart = w.rows();
        for (std::int64_t k = 0; k < 3; ++k) {
            // Asked before each add: with none, one and two wide rows there is still room, and the
            // third passes the limit.
            EXPECT_FALSE(w.full(apart)) << k;
            apart.add({Value(k), Value(wide)});
        }
        EXPECT_TRUE(w.full(apart));
        try {
            // Rows 0 to 2 make the first chunk, 3 to 5 the second, where the CHECK refuses 5.
            for (std::int64_t k = 0; k < 6; ++k)
                w.add({Value(k), Value(wide)});
            w.finish();
            FAIL() << "the refused row was accepted";
        } catch (const BatchError& e) {
            EXPECT_EQ(e.row(), 5u);
        }
        // Outside a transaction the first chunk stays whole, nothing of the refused one.
        EXPECT_EQ(db().query("SELECT COUNT(*) FROM \"Wide\"").at(0, 0).integer(), 3);
        // Comparing the length shows that the wide texts arrived whole; each x is one character
        // and one byte.
        EXPECT_EQ(db().query("SELECT string_agg(CAST(\"id\" AS text), ',' ORDER BY \"id\") FROM "
                             "\"Wide\" WHERE length(\"t\") = ?",
                             {Value(static_cast<std::int64_t>(wide.size()))})
                      .at(0, 0)
                      .toString(),
                  "0,1,2");
    }
}

TEST_F(BatchWriterSetBased, ArrayTextReadsBackAsTheValues) {
    // A real NULL stands beside the text "NULL", the empty text and "\N", which is how COPY writes
    // a NULL; only the first may read back as NULL.
    const std::vector<Value> values = {Value("{\"a\",b}"), Value(),      Value("NULL"),
                                       Value(""),          Value("\\N"), Value("ąę\\\"")};
    // WITH ORDINALITY numbers the elements by their place in the array, so the result can be
    // compared index by index.
    const ResultSet back =
        db().query("SELECT v FROM unnest(CAST(? AS text[])) WITH ORDINALITY AS u(v, n) ORDER BY n",
                   {Value(BatchWriter::arrayText(values))});
    ASSERT_EQ(back.rowCount(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.at(i, 0), values[i]) << i;
    // arrayText refuses a NUL itself, without the server.
    EXPECT_THROW(BatchWriter::arrayText(std::vector<Value>{Value(std::string("\0", 1))}), Error);
}

TEST_F(BatchWriterSetBased, DateArrayTextReadsBackAsTheDates) {
    // Years of fewer than four digits, a leap day and the last four-digit year, with a NULL
    // between them.
    const std::vector<Value> values = {Value(Date{1, 1, 1}), Value(), Value(Date{999, 9, 9}),
                                       Value(Date{2024, 2, 29}), Value(Date{9999, 12, 31})};
    const ResultSet back =
        db().query("SELECT v FROM unnest(CAST(? AS date[])) WITH ORDINALITY AS u(v, n) ORDER BY n",
                   {Value(BatchWriter::arrayText(values))});
    ASSERT_EQ(back.rowCount(), values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(back.at(i, 0), values[i]) << i;
}

TEST_F(BatchWriterSetBased, TheCatalogueGivesEachColumnsTypeAndWhatItsValuesAreCastTo) {
    db().execute("CREATE TEMPORARY TABLE \"Typy\" (\"id\" integer NOT NULL, \"kod\" char(5), "
                 "\"opis\" varchar(10) NOT NULL, \"usunieta\" integer, \"kwota\" numeric(15,2), "
                 "\"chwila\" timestamp(3), \"okres\" interval, \"liczby\" integer[], "
                 "\"slowa\" varchar(3)[], \"dane\" jsonb, \"Łódź \"\"x\"\"\" text)");
    // PostgreSQL does not reuse a dropped column's number, so "kwota" keeps 5 and nothing has 4.
    db().execute("ALTER TABLE \"Typy\" DROP COLUMN \"usunieta\"");
    const std::vector<ServerColumn> columns = postgresColumns(db(), "\"Typy\"");
    std::vector<std::string> seen;
    // Each column becomes one line of text, so a mismatch prints all its fields at once.
    for (const ServerColumn& c : columns)
        seen.push_back(c.name + " " + std::to_string(c.number) + " | " + c.type + " | " +
                       c.valueType + " | " + (c.array ? "array" : "-") + " | " +
                       std::to_string(c.length) + " | " + (c.notNull ? "not null" : "-"));
    // The value type is the column's type without its modifiers. For char(5) that is bpchar, as
    // plain "character" means character(1) in PostgreSQL and a cast to it would cut the text to
    // one letter. The length is given for char and varchar columns and is -1 for the rest, arrays
    // of varchar included.
    const std::vector<std::string> expected = {
        "id 1 | integer | integer | - | -1 | not null",
        "kod 2 | character(5) | bpchar | - | 5 | -",
        "opis 3 | character varying(10) | character varying | - | 10 | not null",
        "kwota 5 | numeric(15,2) | numeric | - | -1 | -",
        "chwila 6 | timestamp(3) without time zone | timestamp without time zone | - | -1 | -",
        "okres 7 | interval | interval | - | -1 | -",
        "liczby 8 | integer[] | integer[] | array | -1 | -",
        "slowa 9 | character varying(3)[] | character varying[] | array | -1 | -",
        "dane 10 | jsonb | jsonb | - | -1 | -",
        "Łódź \"x\" 11 | text | text | - | -1 | -",
    };
    EXPECT_EQ(seen, expected);
    // The table's name is a parameter: a name that is no table is an error, not SQL.
    EXPECT_THROW(postgresColumns(db(), "\"Typy\"; DROP TABLE \"Typy\""), Error);
    // Eleven columns were made and one dropped; the table still being there shows that the DROP in
    // the name did not run.
    EXPECT_EQ(postgresColumns(db(), "\"Typy\"").size(), 10u);

    // Written in sets through the types without their modifiers, a text too long for its
    // column is refused by the column, never cut by the cast.
    Transaction transaction(db());
    // With chunks of one row every add() sends at once, so the second add() below is the one that
    // throws.
    BatchWriter w(db(), {"bpchar", "character varying"},
                  {{"INSERT INTO \"Typy\" (\"id\", \"kod\", \"opis\") "
                    "SELECT 1, v.k, v.o FROM {rows} AS v(k, o)",
                    "", false}},
                  BatchForm::SetBased, 1);
    // Both texts fill their columns exactly. "Łódź żółw!" is 10 characters but 16 bytes in UTF-8,
    // and varchar(10) counts characters.
    w.add({Value("abcde"), Value("Łódź żółw!")});
    try {
        // Six characters for char(5). "id" has no unique constraint, so the repeated 1 is no
        // reason for a refusal.
        w.add({Value("abcdef"), Value("x")});
        FAIL() << "a text too long was taken";
    } catch (const BatchError& e) {
        EXPECT_EQ(e.row(), 1u);
        // 22001 is PostgreSQL's code for a text too long for its type. An explicit cast to
        // character(5) would have cut the text without an error.
        EXPECT_EQ(e.sqlstate(), "22001");
    }
    // The row accepted before is still there, inside the open transaction.
    EXPECT_EQ(db().query("SELECT \"kod\" || '|' || \"opis\" FROM \"Typy\"").at(0, 0).toString(),
              "abcde|Łódź żółw!");
}

TEST(BatchWriterTypes, OnlyTypeNamesAreWrittenIntoStatements) {
    struct Case {
        const char* type;
        bool taken;
    };
    // A type's name cannot be a bound parameter and has to stand in the statement's text, so what
    // is no plain name must fail. Modifiers, array brackets, a schema and quoted names with
    // doubled quotes pass; trailing text, unclosed quotes or brackets, an empty quoted name and
    // stray spaces do not.
    const Case cases[] = {
        {"integer", true},
        {"character varying(10)", true},
        {"numeric(15,2)", true},
        {"numeric(15, 2)", true},
        {"timestamp(3) without time zone", true},
        {"integer[]", true},
        {"character varying(3)[][]", true},
        {"public.\"Mój typ\"", true},
        {"\"a\"\"b\"", true},
        {"\"bit\"", true},
        {"", false},
        {"integer; DROP TABLE x", false},
        {"text) || (SELECT 1", false},
        {"integer -- x", false},
        {"\"a\" \"b", false},
        {"\"\"", false},
        {"numeric(15,)", false},
        {"numeric(a)", false},
        {"integer[", false},
        {"integer[] x", false},
        {"text'", false},
        {"1integer", false},
        {"a..b", false},
        {"a ", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(isTypeName(c.type), c.taken) << c.type;
}

TEST_F(BatchWriterSetBased, ATypeThatIsNoTypeNameOrAnArrayIsRefusedBeforeAnythingRuns) {
    // "integer[]" is a type name by the test above and still no column type for a writer; the
    // second is no type name at all.
    for (const char* type : {"integer[]", "text); DROP TABLE x; --"}) {
        SCOPED_TRACE(type);
        // The constructor itself throws, before a row is added.
        EXPECT_THROW(BatchWriter(db(), {type}, {{"SELECT 1 FROM {rows} AS v(a)", "", false}},
                                 BatchForm::SetBased),
                     Error);
    }
}

} // namespace
