// The window of modification stamps a refresh reads again, against the real server: rows
// stamped within the seconds asked for, or since an open writer's start less the slack, and
// none stamped before.

#include "platform/odbc/connection.h"
#include "platform/row_refresh.h"
#include "tavelon/test/database_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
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

} // namespace
