/*
 * Exercises the ODBC layer against a running PostgreSQL server: values sent as parameters and read
 * back, errors, transactions, lost sessions, parallel connections and data sources. The fixture
 * gives its tests a "Cells" table, and db() is the connection they mostly work on. Tests that need
 * a second view, or a session they can lose, open more with connect() or build a Connection on
 * environment(). Failures arrive as Error, whose SQLSTATE decides whether the session is still
 * usable.
 */
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/statement.h"
#include "tavelon/test/database_fixture.h"
#include "tavelon/test/eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <thread>
#include <unistd.h>

using namespace tavelon::odbc;
using tavelon::test::DatabaseTest;

namespace {

// "Cells" has a column for each kind of cell the tests send, and every test starts with it empty.
class OdbcConnection : public DatabaseTest {
protected:
    // The base class is set up first and torn down last, so db() is there both when the table is
    // created and when it is dropped.
    void SetUp() override {
        DatabaseTest::SetUp();
        db().execute("CREATE TABLE \"Cells\" (\"id\" INTEGER PRIMARY KEY, \"i\" INTEGER, "
                     "\"d\" DOUBLE PRECISION, \"n\" NUMERIC(15,2), \"s\" VARCHAR(4000), "
                     "\"t\" TEXT, \"dt\" DATE, \"tm\" TIME, \"ts\" TIMESTAMP, \"b\" BYTEA)");
    }
    void TearDown() override {
        db().execute("DROP TABLE IF EXISTS \"Cells\"");
        DatabaseTest::TearDown();
    }

    // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
    // never end.
    static Bytes allBytes() {
        Bytes bytes;
        for (int i = 0; i < 256; ++i)
            bytes.push_back(static_cast<std::uint8_t>(i));
        return bytes;
    }

    // Repeats an 18-character phrase of 27 bytes until there are at least 6,000 bytes (223 times,
    // 4,014 characters), then copies the first 3,000 characters. The result is 4,501 bytes long,
    // so a length taken in bytes differs clearly from one taken in characters.
    static std::string longPolishText() {
        std::string text;
        while (text.size() < 3000 * 2) // "ą" and friends take two bytes
            text += "Zażółć gęślą jaźń ";
        // 3,000 characters: count code points, not bytes.
        std::string cut;
        int characters = 0;
        for (std::size_t i = 0; i < text.size() && characters < 3000; ++characters) {
            // A byte below 0x80 is a whole ASCII character; anything else is taken as the start of
            // a two-byte one. That holds for the Polish letters used here, but a three-byte
            // character such as a long dash would be cut apart.
            std::size_t len = (static_cast<unsigned char>(text[i]) < 0x80) ? 1 : 2;
            cut += text.substr(i, len);
            i += len;
        }
        return cut;
    }
};

// One rule says what a failure means for the session, whichever record says it.
TEST(SessionFailureRule, EachStateHasOneKindAndAnyRecordMayTellIt) {
    // 25P02 stands for a transaction that has already failed: the session itself survives, so it
    // counts as None like an ordinary constraint error. So does an empty state.
    const struct {
        const char* state;
        SessionFailure kind;
    } cases[] = {
        {"08001", SessionFailure::Unreachable}, {"08S01", SessionFailure::Ended},
        {"08003", SessionFailure::Ended},       {"57P01", SessionFailure::Ended},
        {"57P03", SessionFailure::Ended},       {"25P03", SessionFailure::Ended},
        {"25P02", SessionFailure::None},        {"23505", SessionFailure::None},
        {"42P01", SessionFailure::None},        {"", SessionFailure::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(sessionFailureOf(c.state), c.kind) << c.state;
    // The record that tells it need not be the first.
    const Error timedOut(
        {{"HY000", 0, "the statement failed"},
         {"25P03", 0, "terminating connection due to idle-in-transaction timeout"}});
    // HY000 in the first record says nothing about the session; the 25P03 in the second decides.
    EXPECT_EQ(timedOut.sessionFailure(), SessionFailure::Ended);
    EXPECT_TRUE(timedOut.connectionEnded());
    EXPECT_FALSE(Error("23505", 0, "duplicate key").connectionEnded());
}

TEST_F(OdbcConnection, EveryCellTypeRoundTripsThroughParameters) {
    // The values stand in the order of the table's columns, since the INSERT below names none and
    // the comparison goes by index.
    const std::vector<Value> row = {
        Value(1),
        Value(std::int64_t{-2147483647}),
        Value(1234567.89),
        Value(Decimal{"-98765.43"}),
        Value("Łódź, ul. Żółta 5 — ĄĆĘŁŃÓŚŹŻ ąćęłńóśźż"),
        Value(longPolishText()),
        Value(Date{2026, 2, 28}),
        Value(Time{23, 59, 1}),
        Value(Timestamp{{2024, 2, 29}, {12, 30, 45}, 0}),
        Value(allBytes()),
    };
    EXPECT_EQ(db().execute("INSERT INTO \"Cells\" VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)", row), 1);

    ResultSet rs = db().query("SELECT * FROM \"Cells\"");
    ASSERT_EQ(rs.rowCount(), 1u);
    ASSERT_EQ(rs.columnCount(), row.size());
    for (std::size_t c = 0; c < row.size(); ++c)
        EXPECT_EQ(rs.at(0, c), row[c]) << "column " << rs.columns()[c].name;
    // Compares bytes, so a long text cut short on the way shows up as a plain difference in
    // length.
    EXPECT_EQ(rs.at(0, "t").text().size(), longPolishText().size());
    // The two numeric kinds stay apart: DOUBLE PRECISION comes back as a Double, NUMERIC as a
    // Decimal that keeps its digits as text.
    EXPECT_EQ(rs.columns()[2].cellType, CellType::Double);
    EXPECT_EQ(rs.columns()[3].cellType, CellType::Decimal);
}

TEST_F(OdbcConnection, LiteralsReadBackAsTypedCells) {
    db().execute("INSERT INTO \"Cells\" (\"id\", \"d\", \"n\", \"s\", \"dt\", \"tm\") VALUES "
                 "(2, 1234567.89, 1234567.89, 'Gęś', '2026-12-12', '08:00:00')");
    ResultSet rs = db().query("SELECT \"d\", \"n\", \"s\", \"dt\", \"tm\" FROM \"Cells\"");
    ASSERT_EQ(rs.rowCount(), 1u);
    // Read as a double, never single precision: every digit of the amount survives.
    EXPECT_EQ(rs.at(0, 0).real(), 1234567.89);
    EXPECT_EQ(rs.at(0, 1).decimal().text, "1234567.89");
    EXPECT_EQ(rs.at(0, 2).text(), "Gęś");
    EXPECT_EQ(rs.at(0, 3).date(), (Date{2026, 12, 12}));
    EXPECT_EQ(rs.at(0, 4).time(), (Time{8, 0, 0}));
}

TEST_F(OdbcConnection, NullAndEmptyTextStayDistinct) {
    // Value() is NULL, while Value("") and Value(Bytes{}) are empty but present. The second row
    // swaps the roles of "s" and "t" and uses literals, so reading is checked apart from parameter
    // binding.
    db().execute("INSERT INTO \"Cells\" (\"id\", \"s\", \"t\", \"b\") VALUES (?, ?, ?, ?)",
                 {Value(1), Value(""), Value(), Value(Bytes{})});
    db().execute("INSERT INTO \"Cells\" (\"id\", \"s\", \"t\") VALUES (2, NULL, '')");
    ResultSet rs = db().query("SELECT \"s\", \"t\", \"b\", \"i\", \"dt\" FROM \"Cells\" ORDER BY "
                              "\"id\"");
    ASSERT_EQ(rs.rowCount(), 2u);
    EXPECT_EQ(rs.at(0, 0), Value(""));
    EXPECT_TRUE(rs.at(0, 1).isNull());
    EXPECT_EQ(rs.at(0, 2), Value(Bytes{}));
    EXPECT_TRUE(rs.at(0, 3).isNull());
    EXPECT_TRUE(rs.at(0, 4).isNull());
    EXPECT_TRUE(rs.at(1, 0).isNull());
    EXPECT_EQ(rs.at(1, 1), Value(""));
    // Lets the server count as well: only row 2 has a NULL in "s", so the empty text of row 1 was
    // not stored as NULL.
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM \"Cells\" WHERE \"s\" IS NULL").at(0, 0).integer(),
              1);
}

// NULL and empty long values through parameters, alone and in a batch where the other rows
// hold values: a parameter that is NULL in every row has no type of its own.
TEST_F(OdbcConnection, NullLongTextAndBinaryStayNullAndEmptyStaysEmpty) {
    db().execute("INSERT INTO \"Cells\" (\"id\", \"t\", \"b\") VALUES (?, ?, ?)",
                 {Value(1), Value(), Value()});
    db().execute("INSERT INTO \"Cells\" (\"id\", \"t\", \"b\") VALUES (?, ?, ?)",
                 {Value(2), Value(""), Value(Bytes{})});
    Statement insert(db());
    insert.prepare("INSERT INTO \"Cells\" (\"id\", \"t\", \"b\") VALUES (?, ?, ?)");
    // Each column gets a value, a NULL and an empty value within one batch, so the NULL mark has
    // to be kept per row and not per column.
    EXPECT_EQ(insert.executeBatch({{Value(3), Value(), Value(Bytes{1, 2})},
                                   {Value(4), Value("x"), Value()},
                                   {Value(5), Value(""), Value(Bytes{})}}),
              3u);
    // Here "t" is already NULL and "b" holds two bytes, so the update must really clear "b" for
    // row 3 to read "3 1 1 - -1".
    db().execute("UPDATE \"Cells\" SET \"t\" = ?, \"b\" = ? WHERE \"id\" = ?",
                 {Value(), Value(), Value(3)});
    // The server itself says what is NULL, so an error in reading cells cannot hide one in writing
    // them. NULL text shows as "-" and NULL binary as length -1. Empty ones give an empty string
    // and 0, hence the two spaces in "2 0 0  0".
    ResultSet rs = db().query("SELECT \"id\", \"t\" IS NULL, \"b\" IS NULL, "
                              "COALESCE(\"t\", '-'), COALESCE(length(\"b\"), -1) FROM \"Cells\" "
                              "ORDER BY \"id\"");
    std::vector<std::string> rows;
    for (std::size_t r = 0; r < rs.rowCount(); ++r)
        rows.push_back(rs.at(r, 0).toString() + " " + rs.at(r, 1).toString() + " " +
                       rs.at(r, 2).toString() + " " + rs.at(r, 3).toString() + " " +
                       rs.at(r, 4).toString());
    EXPECT_EQ(rows, (std::vector<std::string>{"1 1 1 - -1", "2 0 0  0", "3 1 1 - -1", "4 0 1 x -1",
                                              "5 0 0  0"}));
}

TEST_F(OdbcConnection, PreparedStatementRunsAgainWithNewParameters) {
    Statement insert(db());
    insert.prepare("INSERT INTO \"Cells\" (\"id\", \"s\") VALUES (?, ?)");
    // One prepare serves both executions; the second must neither keep the first row's values nor
    // need a new prepare.
    EXPECT_EQ(insert.execute({Value(1), Value("pierwszy")}), 1);
    EXPECT_EQ(insert.execute({Value(2), Value("drugi")}), 1);
    ResultSet rs = db().query("SELECT \"s\" FROM \"Cells\" WHERE \"id\" = ?", {Value(2)});
    ASSERT_EQ(rs.rowCount(), 1u);
    EXPECT_EQ(rs.at(0, 0).text(), "drugi");
}

// ODBC 3 answers an UPDATE or DELETE that touches no row with SQL_NO_DATA instead of SQL_SUCCESS,
// and execute() has to report that as 0 rows, not as an error.
TEST_F(OdbcConnection, UpdateOrDeleteMatchingNoRowIsSuccessWithZeroRows) {
    db().execute("INSERT INTO \"Cells\" (\"id\") VALUES (1), (2), (3)");
    EXPECT_EQ(db().execute("UPDATE \"Cells\" SET \"i\" = 5 WHERE \"id\" = 99"), 0);
    EXPECT_EQ(db().execute("DELETE FROM \"Cells\" WHERE \"id\" = 99"), 0);
    EXPECT_EQ(db().execute("UPDATE \"Cells\" SET \"i\" = 5 WHERE \"id\" < 3"), 2);
}

TEST_F(OdbcConnection, ErrorsCarrySqlstateAndDriverMessage) {
    struct Case {
        const char* sql;
        const char* sqlstate;
    };
    // In order: a syntax error, an undefined table and a NULL in a column that forbids it, here
    // the primary key.
    const Case cases[] = {
        {"SELEC 1", "42601"},
        {"SELECT * FROM \"NoSuchTable\"", "42P01"},
        {"INSERT INTO \"Cells\" (\"id\") VALUES (NULL)", "23502"},
    };
    for (const auto& c : cases) {
        try {
            db().execute(c.sql);
            // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the
            // test.
            ADD_FAILURE() << c.sql << " did not fail";
        } catch (const Error& e) {
            EXPECT_EQ(e.sqlstate(), c.sqlstate) << c.sql << ": " << e.driverMessage();
            EXPECT_FALSE(e.driverMessage().empty());
        }
    }
}

TEST_F(OdbcConnection, RolledBackTransactionLeavesNothing) {
    {
        Transaction transaction(db());
        db().execute("INSERT INTO \"Cells\" (\"id\") VALUES (1)");
        db().execute("INSERT INTO \"Cells\" (\"id\") VALUES (2)");
        // Another connection does not see uncommitted rows.
        auto other = connect();
        EXPECT_EQ(other->query("SELECT COUNT(*) FROM \"Cells\"").at(0, 0).integer(), 0);
        // Leaving the scope without commit rolls back.
    }
    // The end of the transaction must also bring autocommit back, or later statements on db()
    // would sit in a transaction nobody commits.
    EXPECT_TRUE(db().autoCommit());
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM \"Cells\"").at(0, 0).integer(), 0);

    Transaction transaction(db());
    db().execute("INSERT INTO \"Cells\" (\"id\") VALUES (3)");
    transaction.commit();
    // Asked on a fresh connection, which sees the row only once it is committed. The count is 1
    // because rows 1 and 2 were rolled back.
    EXPECT_EQ(connect()->query("SELECT COUNT(*) FROM \"Cells\"").at(0, 0).integer(), 1);
}

TEST_F(OdbcConnection, FailedStatementInsideTransactionRollsBackWhole) {
    try {
        // Declared inside the try block so that it is destroyed, and the work rolled back, before
        // the handler and the count below run.
        Transaction transaction(db());
        db().execute("INSERT INTO \"Cells\" (\"id\") VALUES (1)");
        db().execute("INSERT INTO \"Cells\" (\"id\") VALUES (1)"); // duplicate key
        transaction.commit();
        FAIL() << "duplicate key accepted";
    } catch (const Error& e) {
        EXPECT_EQ(e.sqlstate(), "23505");
    }
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM \"Cells\"").at(0, 0).integer(), 0);
}

TEST_F(OdbcConnection, ASessionTheServerEndsIsLostAndItsTransactionNeverCommits) {
    // The session to be lost belongs to a connection of its own; db() stays whole to end it and to
    // look at the table afterwards.
    auto c = connect();
    const std::int64_t pid = c->query("SELECT pg_backend_pid()").at(0, 0).integer();
    Transaction transaction(*c);
    c->execute("INSERT INTO \"Cells\" (\"id\") VALUES (1)");
    // Made while the session still lives, to be tried again after the reconnect.
    Statement before(*c);
    // With a timeout, here 10,000 ms, the function waits until the backend is gone and then
    // returns true, which the cast turns into 1. Without the wait the next INSERT could still
    // reach the old session.
    ASSERT_EQ(
        db().query("SELECT pg_terminate_backend(?, 10000)::int", {Value(pid)}).at(0, 0).integer(),
        1);

    // The first call hears the server's last word (57P01), later ones the driver's (08S01).
    try {
        c->execute("INSERT INTO \"Cells\" (\"id\") VALUES (2)");
        FAIL() << "ran on an ended session";
    } catch (const Error& e) {
        EXPECT_TRUE(e.connectionEnded()) << e.what();
    }
    EXPECT_FALSE(c->connected());
    // The driver would answer this commit with success.
    try {
        transaction.commit();
        FAIL() << "committed on a lost connection";
    } catch (const Error& e) {
        // The refusal has to come from this layer, which remembers that the connection was lost.
        EXPECT_EQ(e.sqlstate(), "08S01");
    }
    EXPECT_THROW(c->query("SELECT 1"), Error);
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM \"Cells\"").at(0, 0).integer(), 0);

    // The same object is connected again: it starts with autocommit on and a new backend, as the
    // different process id shows.
    c->connect(connectionString());
    EXPECT_TRUE(c->connected());
    EXPECT_TRUE(c->autoCommit());
    EXPECT_NE(c->query("SELECT pg_backend_pid()").at(0, 0).integer(), pid);
    c->execute("INSERT INTO \"Cells\" (\"id\") VALUES (3)");
    // Only row 3 counts. Row 1 went with the lost transaction and row 2 was never accepted.
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM \"Cells\"").at(0, 0).integer(), 1);
    // A statement of the lost session stays dead on the new one.
    try {
        before.executeDirect("SELECT 1");
        FAIL() << "a statement of the lost session ran";
    } catch (const Error& e) {
        EXPECT_EQ(e.sqlstate(), "08003");
    }
    // 08003 belongs to the states that mean an ended session, yet here it concerns the old
    // statement only and must not mark the new session as lost.
    EXPECT_TRUE(c->connected());
}

TEST_F(OdbcConnection, IsolationLevelReachesTheServer) {
    // Set before the transaction begins, then read back with SHOW, so the answer is the server's
    // and not a value remembered on the client.
    db().setIsolation(Isolation::Serializable);
    Transaction transaction(db());
    EXPECT_EQ(db().query("SHOW transaction_isolation").at(0, 0).text(), "serializable");
}

TEST_F(OdbcConnection, TwoThreadsWorkAtOnceOnTheirOwnConnections) {
    // The first thread holds a lock the second waits for; only when both calls are in flight
    // at once does the waiter show up in pg_locks. A serialising layer would stall here.
    auto holder = connect();
    auto waiter = connect();
    auto observer = connect();
    // An advisory lock taken this way belongs to the session and stays until it is unlocked or the
    // session ends.
    holder->query("SELECT pg_advisory_lock(4711)");
    // Bounds the wait, so the second thread cannot hang for good if the lock is never released.
    waiter->execute("SET lock_timeout = '20s'");

    // A plain bool is enough: it is read only after the join, which orders the write before the
    // read.
    bool waiterGotLock = false;
    std::thread second([&] {
        waiter->query("SELECT pg_advisory_lock(4711)");
        waiterGotLock = true;
        waiter->query("SELECT pg_advisory_unlock(4711)");
    });

    // A third connection looks on, because the waiter's is blocked inside its call. The condition
    // on the database leaves out advisory locks held elsewhere on the server. The result is only
    // checked after both joins, since leaving the test with a joinable thread would end the
    // program.
    const bool sawWaiting = tavelon::test::eventually([&] {
        return observer
                   ->query("SELECT COUNT(*) FROM pg_locks WHERE locktype = 'advisory' "
                           "AND NOT granted AND database = (SELECT oid FROM pg_database "
                           "WHERE datname = current_database())")
                   .at(0, 0)
                   .integer() == 1;
    });
    // Only the session that took the lock can release it, so this must run on the holder's
    // connection.
    std::thread first([&] { holder->query("SELECT pg_advisory_unlock(4711)"); });
    first.join();
    second.join();
    EXPECT_TRUE(sawWaiting);
    EXPECT_TRUE(waiterGotLock);
}

TEST_F(OdbcConnection, ServerAndDriverDescribeThemselves) {
    EXPECT_EQ(db().dbmsName(), "PostgreSQL");
    // Ties the test to a server of major version 15.
    EXPECT_EQ(db().dbmsVersion().substr(0, 3), "15.");
    EXPECT_FALSE(db().driverName().empty());
    EXPECT_FALSE(db().driverVersion().empty());
}

TEST_F(OdbcConnection, DataSourceListHoldsTavelonOnPostgreSQL) {
    auto sources = environment()->dataSources();
    auto it = std::find_if(sources.begin(), sources.end(),
                           [](const DataSource& s) { return s.name == "TAVELON"; });
    ASSERT_NE(it, sources.end());
    EXPECT_NE(it->description.find("PostgreSQL"), std::string::npos) << it->description;
    // The lookup ignores case: "tavelon" finds the source listed as "TAVELON". An unknown name
    // gives an empty string, not an exception.
    EXPECT_EQ(environment()->dataSourceDescription("tavelon"), it->description);
    EXPECT_EQ(environment()->dataSourceDescription("NO_SUCH_SOURCE"), "");
}

TEST_F(OdbcConnection, DataSourceNameAloneConnects) {
    // The bare name reaches the data source's own database: the schema tables may be missing
    // there, but the server answers.
    Connection bare(environment());
    bare.connect("TAVELON");
    EXPECT_TRUE(bare.connected());
    EXPECT_EQ(bare.query("SELECT 1+1").at(0, 0).integer(), 2);
    bare.disconnect();
    EXPECT_FALSE(bare.connected());
}

// The driver's communication log, which Debian's odbcinst.ini turns on, stays off for the
// program's connections whatever their configuration says: it would leave every statement in a
// file of /tmp that others may read.
TEST_F(OdbcConnection, TheDriversCommunicationLogStaysOff) {
    // The process id in the file name keeps logs left by other programs out of the search.
    const std::string ending = std::to_string(::getpid()) + ".log";
    const auto logs = [&] {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::directory_iterator("/tmp")) {
            const std::string name = entry.path().filename().string();
            if ((name.starts_with("psqlodbc_") || name.starts_with("mylog_")) &&
                name.ends_with(ending))
                found.push_back(name);
        }
        return found;
    };
    // Has to be empty beforehand, or the last check could not tell what the new connection wrote.
    // It also covers db(), which is already connected.
    ASSERT_EQ(logs(), std::vector<std::string>{});
    Connection logged(environment());
    // Asks for both logs outright in the connection string, which the layer has to override.
    logged.connect("DSN=TAVELON;CommLog=1;Debug=1");
    // A statement really has to run, since a connection that did nothing might leave no log even
    // with logging on.
    EXPECT_EQ(logged.query("SELECT 'tajne'").at(0, 0).text(), "tajne");
    logged.disconnect();
    EXPECT_EQ(logs(), std::vector<std::string>{});
}

// IM002 is the driver manager's own state for a name it cannot resolve; no driver is loaded and no
// server is asked.
TEST_F(OdbcConnection, UnknownDataSourceFailsWithDriverManagerState) {
    Connection c(environment());
    try {
        c.connect("DSN=NO_SUCH_SOURCE_XYZ");
        FAIL() << "connected to a missing data source";
    } catch (const Error& e) {
        EXPECT_EQ(e.sqlstate(), "IM002");
    }
    // A failed connect leaves the object unconnected.
    EXPECT_FALSE(c.connected());
}

} // namespace
