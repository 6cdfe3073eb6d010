// The window of modification stamps a refresh reads again, against the real server: rows
// stamped within the seconds asked for, or since an open writer's start less the slack, and
// none stamped before.

#include "platform/odbc/connection.h"
#include "platform/row_refresh.h"
#include "tavelon/test/database_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using tavelon::odbc::Value;
using tavelon::test::DatabaseTest;

namespace {

class StampWindow : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        db().execute("CREATE TABLE \"Stamped\" (\"id\" INTEGER PRIMARY KEY, \"d\" DATE, "
                     "\"t\" TIME(0), \"m\" TIMESTAMP(0))");
        // Stamped as a writer stamps, the date and the time of day to the second, some seconds
        // back (the id); far enough apart that a slow machine never moves one across a window.
        db().execute("INSERT INTO \"Stamped\" SELECT b, CAST(m AS DATE), CAST(m AS TIME(0)), m "
                     "FROM (SELECT b, date_trunc('second', LOCALTIMESTAMP) - b * INTERVAL "
                     "'1 second' AS m FROM unnest(ARRAY[0, 1000, 1020, 2000, 259200]) b) s");
    }
    void TearDown() override {
        db().execute("DROP TABLE IF EXISTS \"Stamped\"");
        DatabaseTest::TearDown();
    }

    // The seconds back of the rows the window picks.
    std::vector<std::int64_t> picked(std::int64_t seconds, const std::string& horizon) {
        std::vector<Value> params;
        for (const std::string& p : tavelon::platform::refreshWindow(seconds, horizon))
            params.emplace_back(p);
        const auto rows =
            db().query("SELECT \"id\" FROM \"Stamped\" WHERE " +
                           tavelon::platform::changedSinceCondition("d", "t") + " ORDER BY \"id\"",
                       params);
        std::vector<std::int64_t> out;
        for (std::size_t r = 0; r < rows.rowCount(); ++r)
            out.push_back(rows.at(r, 0).integer());
        return out;
    }

    // A horizon some seconds after the stamp of a row.
    std::string horizonAfter(std::int64_t id, int seconds) {
        return db()
            .query("SELECT to_char(\"m\" + CAST(? AS INTEGER) * INTERVAL '1 second', "
                   "'YYYY-MM-DD HH24:MI:SS.US') FROM \"Stamped\" WHERE \"id\" = ?",
                   {Value(std::int64_t{seconds}), Value(id)})
            .at(0, 0)
            .toString();
    }

    std::string horizonNow() {
        return db()
            .query("SELECT " + tavelon::platform::writersHorizonExpression())
            .at(0, 0)
            .toString();
    }
};

// The window reaches the earlier of the seconds asked for and the horizon less the slack, by
// date and time together (rows of days before are out).
TEST_F(StampWindow, RowsStampedWithinTheWindowAndNoneBefore) {
    using Ids = std::vector<std::int64_t>;
    EXPECT_EQ(picked(500, ""), (Ids{0}));
    EXPECT_EQ(picked(1500, ""), (Ids{0, 1000, 1020}));
    EXPECT_EQ(picked(4 * 86400, ""), (Ids{0, 1000, 1020, 2000, 259200}));
    // A horizon reaches back the slack before it: a writer stored its stamp rounded, and
    // stamped when its statement began.
    const int slack = tavelon::platform::kStampSlack;
    EXPECT_EQ(picked(0, horizonAfter(1000, slack - 5)), (Ids{0, 1000}));
    EXPECT_EQ(picked(0, horizonAfter(1000, slack)), (Ids{0, 1000}));
    EXPECT_EQ(picked(0, horizonAfter(1000, slack + 1)), (Ids{0}));
    EXPECT_EQ(picked(500, horizonAfter(1020, 0)), (Ids{0, 1000, 1020}));
    // The later of the two never narrows the window.
    EXPECT_EQ(picked(1500, horizonAfter(0, 0)), (Ids{0, 1000, 1020}));
}

// The horizon is the start of the oldest transaction that has written and not ended, so that
// its rows, stamped when it began, fall in the next window once it commits; a transaction
// that has only read holds nothing back.
TEST_F(StampWindow, TheHorizonWaitsForAnOpenWriter) {
    const auto writer = connect();
    tavelon::odbc::Transaction transaction(*writer);
    const std::string started =
        writer->query("SELECT to_char(CAST(now() AS TIMESTAMP), 'YYYY-MM-DD HH24:MI:SS.US')")
            .at(0, 0)
            .toString();
    EXPECT_GT(horizonNow(), started) << "a transaction that has not written holds nothing back";
    writer->execute("INSERT INTO \"Stamped\" VALUES (1, CURRENT_DATE, LOCALTIME(0))");
    EXPECT_EQ(horizonNow(), started);
    transaction.commit();
    EXPECT_GT(horizonNow(), started);
}

// The asset table as every writer leaves it: stamped by the server at the write whoever
// writes, each deleted key recorded, each writer marked for readers of any login.
class ChangeRecord : public DatabaseTest {
protected:
    void SetUp() override {
        DatabaseTest::SetUp();
        db().execute("DELETE FROM \"Tavelon\"");
        db().execute("DELETE FROM \"_Usuniete\"");
    }
    void TearDown() override {
        for (const std::string& role : roles_) {
            db().execute("REASSIGN OWNED BY \"" + role + "\" TO CURRENT_USER");
            db().execute("DROP OWNED BY \"" + role + "\"");
            db().execute("DROP ROLE IF EXISTS \"" + role + "\"");
        }
        DatabaseTest::TearDown();
    }

    // A connection under a login of its own with the rights scripts/office-database gives the
    // office's role: no superuser, nothing it may see of other logins but what every login does.
    std::unique_ptr<tavelon::odbc::Connection> officeLogin(const std::string& name) {
        const std::string role = name + "_" + databaseName();
        db().execute("DROP ROLE IF EXISTS \"" + role + "\"");
        db().execute("CREATE ROLE \"" + role +
                     "\" LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE NOREPLICATION NOBYPASSRLS");
        roles_.push_back(role);
        db().execute("GRANT CONNECT, TEMPORARY ON DATABASE \"" + databaseName() + "\" TO \"" +
                     role + "\"");
        db().execute("GRANT USAGE ON SCHEMA public TO \"" + role + "\"");
        db().execute("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO \"" +
                     role + "\"");
        auto connection = std::make_unique<tavelon::odbc::Connection>(environment());
        connection->connect(connectionString() + ";UID=" + role);
        return connection;
    }

    std::string text(tavelon::odbc::Connection& on, const std::string& sql) {
        return on.query(sql).at(0, 0).toString();
    }
    // A row's stamp in the horizon's form; "" when there is no such row.
    std::string stampOf(tavelon::odbc::Connection& on, int id, const std::string& table) {
        const auto rows = on.query("SELECT to_char(\"Data Modyfikacji\" + \"Czas Modyfikacji\", "
                                   "'YYYY-MM-DD HH24:MI:SS.US') FROM \"" +
                                       table + "\" WHERE \"ID Przedmiotu\" = ?",
                                   {Value(std::int64_t{id})});
        return rows.rowCount() == 0 ? std::string() : rows.at(0, 0).toString();
    }
    // Seconds between a stamp and the server's clock now.
    double secondsSince(const std::string& stamp) {
        return std::stod(text(db(), "SELECT CAST(extract(epoch FROM LOCALTIMESTAMP - CAST('" +
                                        stamp + "' AS TIMESTAMP)) AS TEXT)"));
    }

    std::vector<std::string> roles_;
};

// Two logins of the office's role: the month's run of one holds its written rows uncommitted;
// the other's horizon stays at the run's first write until it ends.
TEST_F(ChangeRecord, AWriterOfAnotherLoginHoldsTheHorizonBack) {
    const auto reader = officeLogin("tavelon_reader");
    const auto writer = officeLogin("tavelon_writer");
    db().execute("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Kategoria\") VALUES (1, 'a')");
    const std::string horizon = "SELECT " + tavelon::platform::writersHorizonExpression();
    {
        tavelon::odbc::Transaction run(*writer);
        writer->execute("UPDATE \"Tavelon\" SET \"Umorzenie Narast\" = 10");
        const std::string stamp = stampOf(*writer, 1, "Tavelon");
        ASSERT_FALSE(stamp.empty());
        // Past the rounding of the stamp, so that the reader's now is later than it.
        while (secondsSince(stamp) < 1.5)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::string seen = text(*reader, horizon);
        EXPECT_LE(seen, stamp) << "the other login's open run is seen";
        EXPECT_LE(secondsSince(seen) - secondsSince(stamp), 1.01) << "not before its write";
        run.commit();
    }
    EXPECT_GT(text(*reader, horizon), stampOf(db(), 1, "Tavelon")) << "the run ended";
}

// Whoever writes, and whatever stamp the writer gives: the server's moment of the write, the
// same in every row of one statement; a deleted or renumbered key is recorded with its moment.
TEST_F(ChangeRecord, EveryWriteIsStampedByTheServerAndEveryDeletionRecorded) {
    const auto other = officeLogin("tavelon_psql");
    struct Case {
        const char* what;
        const char* sql;
        int stamped;
        int recorded;
    };
    const Case cases[] = {
        {"an import with the file's old stamp",
         "INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Kategoria\", \"Data Modyfikacji\", "
         "\"Czas Modyfikacji\") VALUES (9002, 'a', '2001-01-01', '08:00:00'), (9004, 'a', NULL, "
         "NULL)",
         9002, 0},
        {"an update without a stamp",
         "UPDATE \"Tavelon\" SET \"Nazwa\" = 'x' WHERE "
         "\"ID Przedmiotu\" = 9004",
         9004, 0},
        {"a deletion", "DELETE FROM \"Tavelon\" WHERE \"ID Przedmiotu\" = 9004", 0, 9004},
        {"a renumbering",
         "UPDATE \"Tavelon\" SET \"ID Przedmiotu\" = 9006 WHERE "
         "\"ID Przedmiotu\" = 9002",
         9006, 9002},
        {"a deletion of a key deleted before",
         "INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Kategoria\") VALUES (9004, 'a'); "
         "DELETE FROM \"Tavelon\" WHERE \"ID Przedmiotu\" = 9004",
         0, 9004},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        other->execute(c.sql);
        if (c.stamped) {
            const std::string stamp = stampOf(db(), c.stamped, "Tavelon");
            ASSERT_FALSE(stamp.empty());
            EXPECT_LT(std::abs(secondsSince(stamp)), 5.0) << stamp;
        }
        if (c.recorded) {
            const std::string stamp = stampOf(db(), c.recorded, "_Usuniete");
            ASSERT_FALSE(stamp.empty()) << "the deleted key is recorded";
            EXPECT_LT(std::abs(secondsSince(stamp)), 5.0) << stamp;
        }
    }
    EXPECT_EQ(text(db(), "SELECT string_agg(CAST(\"ID Przedmiotu\" AS TEXT), ',' ORDER BY 1) "
                         "FROM \"_Usuniete\""),
              "9002,9004");
    // Every row of one statement bears the same stamp.
    db().execute("INSERT INTO \"Tavelon\" (\"ID Przedmiotu\", \"Kategoria\") SELECT g, 'a' "
                 "FROM generate_series(1, 2000) g");
    EXPECT_EQ(text(db(), "SELECT COUNT(DISTINCT (\"Data Modyfikacji\", \"Czas Modyfikacji\")) "
                         "FROM \"Tavelon\" WHERE \"ID Przedmiotu\" <= 2000"),
              "1");
}

} // namespace
