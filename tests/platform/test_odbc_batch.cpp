// Batched parameters and cancelling a running statement, against the real server.

#include "platform/odbc/connection.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/statement.h"
#include "tavelon/test/database_fixture.h"
#include "tavelon/test/eventually.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

using namespace tavelon::odbc;
using tavelon::test::DatabaseTest;

namespace {

// Gives each test a fresh "Book" table, dropped again afterwards. Batch tests build rows with
// bookRows, send them through Statement::executeBatch on db() and read the table back. The cancel
// tests leave the table alone: sleepRunning starts a long query on a worker thread, returns once
// the server reports it active, and the test's own thread then cancels it.
class OdbcBatch : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        // The CHECK on "amount" is what lets a test have the server refuse one chosen row: a
        // negative amount fits the column's type and fails only there.
        db().execute("CREATE TABLE \"Book\" (\"id\" INTEGER PRIMARY KEY, "
                     "\"amount\" NUMERIC(15,2) CHECK (\"amount\" >= 0), \"name\" VARCHAR(40), "
                     "\"day\" DATE)");
    }
    void TearDown() override {
        // The drop needs db(), so it comes before the base class's TearDown.
        db().execute("DROP TABLE IF EXISTS \"Book\"");
        DatabaseTest::TearDown();
    }

    // A minute's sleep, named by the marker, run through run on a thread of its own, once the
    // server runs it (the driver may wrap it in a cursor's declaration; other suites' sessions
    // share the server): "finished", or the SQL state it failed with.
    std::future<std::string> sleepRunning(const std::string& marker,
                                          std::function<void(const std::string& sql)> run) {
        // std::launch::async forces a thread of its own; a deferred task would not start before
        // get(), and the observer below would wait for a sleep that never began. The closure owns
        // run and sql, because the parameters are gone once this function returns.
        auto running = std::async(std::launch::async,
                                  [run = std::move(run), sql = "SELECT pg_sleep(60) AS " + marker] {
                                      try {
                                          run(sql);
                                          return std::string("finished");
                                      } catch (const Error& e) {
                                          // Only Error becomes a SQL state; another exception
                                          // stays in the future and is thrown by get().
                                          return e.sqlstate();
                                      }
                                  });
        // The sleeping connection is busy, so a separate one watches the server.
        auto observer = connect();
        const bool shown = tavelon::test::eventually([&] {
            // The observer's own query text holds the marker too, so its backend is left out by
            // pid. The state is checked because pg_stat_activity keeps showing a session's last
            // query after it has ended.
            return observer
                       ->query("SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                               "current_database() AND pid <> pg_backend_pid() AND query LIKE '%" +
                               marker + "%' AND state = 'active'")
                       .at(0, 0)
                       .integer() > 0;
        });
        // EXPECT and not ASSERT: an ASSERT returns without a value, which a function returning a
        // future cannot do.
        EXPECT_TRUE(shown) << "the sleep never ran";
        return running;
    }

    // Row i: (i, "i.05", "Środek i", 2026-01-01 + i % 28 days; every 10th name NULL).
    static std::vector<std::vector<Value>> bookRows(int n) {
        std::vector<std::vector<Value>> rows;
        // For i = 29 the row is (29, 29.05, "Środek 29", 2026-01-02), since 29 % 28 = 1; row 0 has
        // no name.
        for (int i = 0; i < n; ++i)
            rows.push_back({Value(i), Value(Decimal{std::to_string(i) + ".05"}),
                            i % 10 == 0 ? Value() : Value("Środek " + std::to_string(i)),
                            Value(Date{2026, 1, 1 + i % 28})});
        return rows;
    }

    // The condition is pasted into the SQL as it stands, so it is meant for the tests' own literal
    // text. Without one it counts the whole table.
    std::int64_t count(const std::string& where = "TRUE") {
        return db().query("SELECT COUNT(*) FROM \"Book\" WHERE " + where).at(0, 0).integer();
    }
};

TEST_F(OdbcBatch, EveryRowArrivesWhateverTheBatchSize) {
    for (int n : {1, 64, 10000}) {
        // The ids start at 0 for each size and would collide with the rows of the size before.
        db().execute("DELETE FROM \"Book\"");
        const auto rows = bookRows(n);
        Statement insert(db());
        insert.prepare("INSERT INTO \"Book\" VALUES (?, ?, ?, ?)");
        {
            // The inner block ends the transaction before the table is read back.
            Transaction transaction(db());
            EXPECT_EQ(insert.executeBatch(rows), rows.size());
            transaction.commit();
        }
        // Ordered by id, stored row r is rows[r].
        ResultSet stored = db().query("SELECT * FROM \"Book\" ORDER BY \"id\"");
        ASSERT_EQ(stored.rowCount(), rows.size()) << n << " rows";
        for (std::size_t r = 0; r < rows.size(); ++r)
            ASSERT_EQ(stored.row(r), rows[r]) << "row " << r << " of " << n;
    }
}

TEST_F(OdbcBatch, PreparedUpdateRunsOncePerRowWithItsOwnValues) {
    Statement insert(db());
    insert.prepare("INSERT INTO \"Book\" VALUES (?, ?, ?, ?)");
    insert.executeBatch(bookRows(300));
    std::vector<std::vector<Value>> changes;
    // Every third id from 0 to 297, so 100 changes; row 3 goes from 3.05 to 6.10. The values stand
    // in the order of the statement's marks: amount first, then id.
    for (int i = 0; i < 300; i += 3)
        changes.push_back({Value(Decimal{std::to_string(i * 2) + ".10"}), Value(i)});
    Statement update(db());
    update.prepare("UPDATE \"Book\" SET \"amount\" = ? WHERE \"id\" = ?");
    // Small chunks: the rows cross several calls to the driver.
    EXPECT_EQ(update.executeBatch(changes, 7), changes.size());
    // For ids from 0 up, no amount fits both formulas, so the two counts split the 300 rows: 100
    // changed, 200 left as inserted.
    EXPECT_EQ(count("\"amount\" = \"id\" * 2 + 0.10"), 100);
    EXPECT_EQ(count("\"amount\" = \"id\" + 0.05"), 200);
    // The statement runs single rows afterwards as before.
    EXPECT_EQ(update.execute({Value(Decimal{"1.00"}), Value(1)}), 1);
}

TEST_F(OdbcBatch, RefusedRowIsNamedAndRollbackLeavesNothing) {
    // The refused row stands at several places: first, inside a group, last of a chunk.
    for (std::size_t bad :
         {std::size_t{0}, std::size_t{450}, std::size_t{999}, std::size_t{1234}}) {
        auto rows = bookRows(1500);
        rows[bad][1] = Value(Decimal{"-1.00"}); // breaks the CHECK constraint
        Statement insert(db());
        insert.prepare("INSERT INTO \"Book\" VALUES (?, ?, ?, ?)");
        try {
            // Declared inside the try, the transaction is destroyed without a commit while the
            // exception unwinds, so the handler already sees the table after the rollback.
            Transaction transaction(db());
            insert.executeBatch(rows);
            transaction.commit();
            // ADD_FAILURE, unlike FAIL, lets the loop go on to the next place.
            ADD_FAILURE() << "the refused row " << bad << " was accepted";
        } catch (const BatchError& e) {
            EXPECT_EQ(e.row(), bad);
            // 23514 is PostgreSQL's check_violation.
            EXPECT_EQ(e.sqlstate(), "23514") << e.what();
            EXPECT_NE(std::string(e.what()).find("parameter row " + std::to_string(bad)),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(count(), 0) << "bad row " << bad;
        EXPECT_TRUE(db().autoCommit());
    }
}

TEST_F(OdbcBatch, ValuesOfOneParameterShareAType) {
    Statement insert(db());
    insert.prepare("INSERT INTO \"Book\" (\"id\", \"name\") VALUES (?, ?)");
    try {
        // The NULL in the second row is no fault, as it fits either type; the integer after "a"
        // is. The message counts rows from 0 and parameters from 1, so the third row's name is
        // "parameter row 2, parameter 2".
        insert.executeBatch({{Value(1), Value("a")}, {Value(2), Value()}, {Value(3), Value(3)}});
        FAIL() << "mixed types accepted";
    } catch (const Error& e) {
        EXPECT_NE(std::string(e.what()).find("parameter row 2, parameter 2"), std::string::npos)
            << e.what();
    }
    // The second row gives one value for two parameters.
    EXPECT_THROW(insert.executeBatch({{Value(1), Value("a")}, {Value(2)}}), Error);
    // No transaction is open here, so an empty table means neither batch stored even its good
    // first row.
    EXPECT_EQ(count(), 0);
}

TEST_F(OdbcBatch, CancelFromAnotherThreadEndsALongQueryAtOnce) {
    auto worker = connect();
    // The statement and its connection are declared before the future. Locals die in reverse order
    // and the future of std::async waits for its task, so both outlive the thread that uses them,
    // even when an ASSERT returns early.
    Statement sleeping(*worker);
    const Canceller canceller = sleeping.canceller();
    auto running = sleepRunning("statement_canceller",
                                [&](const std::string& sql) { sleeping.executeDirect(sql); });
    // By now sleepRunning has seen the query active, so there is something to cancel.
    EXPECT_TRUE(canceller.cancel());
    // Ten seconds is well short of the minute's sleep, so a ready future means the cancel ended
    // it.
    ASSERT_EQ(running.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the cancel did not end the query";
    EXPECT_NE(running.get(), "finished");
    // The connection works on afterwards.
    EXPECT_EQ(worker->query("SELECT 2").at(0, 0).integer(), 2);
}

// The connection's canceller reaches the statement of it that runs now, one the caller never
// holds (the query's own); between calls it finds none, and gone with the connection it does
// nothing.
TEST_F(OdbcBatch, TheConnectionsCancellerReachesTheStatementRunningNow) {
    auto worker = connect();
    const RunningCanceller canceller = worker->runningCanceller();
    EXPECT_FALSE(canceller.cancel()) << "nothing runs yet";
    // The statement lives inside query(), so the test has no handle of its own to cancel it by.
    auto running =
        sleepRunning("running_canceller", [&](const std::string& sql) { worker->query(sql); });
    EXPECT_TRUE(canceller.cancel());
    ASSERT_EQ(running.wait_for(std::chrono::seconds(10)), std::future_status::ready)
        << "the cancel did not end the query";
    EXPECT_NE(running.get(), "finished");
    // get() has returned, so the worker's query is over and the canceller must not reach back to
    // it.
    EXPECT_FALSE(canceller.cancel()) << "nothing runs any more";
    EXPECT_EQ(worker->query("SELECT 2").at(0, 0).integer(), 2);
    // The canceller outlives its connection from here on and must answer false.
    worker.reset();
    EXPECT_FALSE(canceller.cancel());
}

TEST_F(OdbcBatch, CancellerOfAFreedStatementDoesNothing) {
    // Declared outside the block, so it is still there when its statement is destroyed.
    Canceller canceller;
    {
        Statement statement(db());
        canceller = statement.canceller();
    }
    EXPECT_FALSE(canceller.cancel());
    EXPECT_FALSE(Canceller().cancel());
}

} // namespace
