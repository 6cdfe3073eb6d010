// The main program's connection against the real server through the data source "TAVELON".

#include "Kestrel/KestrelBase/idatabase.h"
#include "Kestrel/KestrelBase/idebug.h"
#include "log_text.h"
#include "program_database_fixture.h"
#include "tavelon/test/database_fixture.h"
#include "tavelon/test/eventually.h"
#include "tavelon/test/fetch_count.h"
#include "tavelon/test/temporary_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace tavelon::kestrel;
using tavelon::test::LogMark;
using tavelon::test::readFile;

namespace {

using Lines = std::vector<std::string>;

// Runs the program's connection against a PostgreSQL server through ODBC data sources and checks
// its answers, its log and the state it leaves. The fixture makes connections to the suite's own
// database, while scalar reads results back over a separate connection, so a change is not
// confirmed by the object that made it. A LogMark is set or reset just before the calls under
// test, and its messages are compared in order. The last test reads a large result in parts and
// uses another fixture, whose database is already connected.
class IDatabaseTest : public tavelon::test::DatabaseTest {
protected:
    // A connection to the suite's database through the data source, not yet connected.
    std::unique_ptr<IDatabase> makeDatabase(const std::string& dataSource = "TAVELON") {
        // Name and parameters must be set before connect. The "Database" parameter picks the
        // suite's database whatever the data source itself names; the first test confirms it with
        // current_database().
        auto database = std::make_unique<IDatabase>();
        database->setDataBaseName(dataSource);
        database->Params().Add("Database=" + databaseName());
        return database;
    }
    std::unique_ptr<IDatabase> connected() {
        auto database = makeDatabase();
        database->connect();
        return database;
    }
    // The statement must give at least one row, since the first cell is read without asking.
    std::string scalar(const std::string& sql) { return db().query(sql).at(0, 0).toString(); }
};

TEST_F(IDatabaseTest, ConnectLogsItsStepsAndChoosesFromTheDriver) {
    // The mark stands before the object is made, because the constructor already writes a line.
    LogMark log;
    auto database = makeDatabase();
    EXPECT_EQ(log.messages(), Lines{"Creating Database Component"});
    EXPECT_EQ(database->sqlUnifier(), nullptr);
    EXPECT_EQ(database->OdbcCursors(), ocUSE_DRIVER);
    EXPECT_EQ(database->TransIsolation(), TxnDefault);
    EXPECT_EQ(database->DriverCompletion(), sdCompleteReq);

    log.reset();
    database->connect();
    // The order matters: the SqlUnifier is made before the cursors and the isolation are set, and
    // both are set before the connection opens.
    EXPECT_EQ(log.messages(),
              (Lines{"Starting Database Connection Routine", "Creating SqlUnifier",
                     "Setting OdbcCursors type", "Setting TransactionIsolation type",
                     "Connecting to Database"}));
    ASSERT_TRUE(database->Connected());
    ASSERT_NE(database->sqlUnifier(), nullptr);
    EXPECT_EQ(database->sqlUnifier()->dialect(), ISqlUnifier::PostgreSql);
    EXPECT_FALSE(database->sqlUnifier()->libraryStyleDriver());
    // "PostgreSQL Unicode" is no library-style name: the ODBC cursors are asked for, and the
    // value is kept, but no cursor library is switched on.
    EXPECT_EQ(database->OdbcCursors(), ocUSE_ODBC);
    EXPECT_FALSE(database->connection()->usesCursorLibrary());
    EXPECT_EQ(database->TransIsolation(), TxnReadCommitted);
    // Asks the connection underneath as well, since the property alone could hold a value that was
    // never applied.
    EXPECT_EQ(database->connection()->isolation(), tavelon::odbc::Isolation::ReadCommitted);
    // The connection reaches the suite's database.
    auto query = database->openQuery("SELECT current_database()");
    // openQuery gives null when it fails, so this must end the test before the pointer is used.
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->Fields(0).AsString(), databaseName());

    // A second connect makes a new dialect object and keeps the open connection.
    log.reset();
    database->connect();
    // The five steps are logged again although the connection was already open.
    EXPECT_EQ(log.messages().size(), 5u);
    ASSERT_NE(database->sqlUnifier(), nullptr);
    EXPECT_EQ(database->sqlUnifier()->dialect(), ISqlUnifier::PostgreSql);
    EXPECT_TRUE(database->Connected());
    EXPECT_NE(database->openQuery("SELECT 1"), nullptr);
}

TEST_F(IDatabaseTest, DataSourceDescriptionIsLookedUpByExactName) {
    TmSession& session = TmSession::defaultSession();
    EXPECT_EQ(session.dataSourceDescription("TAVELON"), "PostgreSQL Unicode");
    // Letter case counts here, unlike in the names of parameters. A name that is not found gives
    // empty text and raises nothing.
    EXPECT_EQ(session.dataSourceDescription("tavelon"), "");
    EXPECT_EQ(session.dataSourceDescription("NO_SUCH_SOURCE"), "");
}

TEST_F(IDatabaseTest, FailedConnectRaisesAndKeepsWhatTheAttemptSet) {
    auto database = makeDatabase("NO_SUCH_SOURCE");
    LogMark log;
    EXPECT_THROW(database->connect(), ESQLerror);
    // The attempt breaks off in its last step, so all five lines are there and the last one tells
    // where it stopped. The dialect object and the isolation set earlier stay after the exception.
    EXPECT_EQ(log.messages().size(), 5u);
    EXPECT_EQ(log.messages().back(), "Connecting to Database");
    EXPECT_FALSE(database->Connected());
    ASSERT_NE(database->sqlUnifier(), nullptr);
    // Not listed: an empty description, taken as MS SQL Server.
    EXPECT_EQ(database->sqlUnifier()->dialect(), ISqlUnifier::MsSqlServer);
    EXPECT_EQ(database->TransIsolation(), TxnReadCommitted);
    // The queries of a connection that is not open fail without raising.
    EXPECT_EQ(database->openQuery("SELECT 1"), nullptr);
    EXPECT_FALSE(database->execQuery("SELECT 1"));
}

// A data source whose driver is given by its file path, in a user data-source file of the
// test's own.
class DriverByPathTest : public IDatabaseTest {
protected:
    // Writes a copy of the user's data-source file with a further section, TAVELON_PATH, which
    // repeats the lines of TAVELON but gives the driver by its path, and points ODBCINI at the
    // copy.
    void SetUp() override {
        IDatabaseTest::SetUp();
        const char* ini = std::getenv("ODBCINI");
        const char* sysIni = std::getenv("ODBCSYSINI");
        // Checked before use, since making a std::string from a null pointer is undefined. A
        // failed ASSERT leaves SetUp at once, but TearDown still runs.
        ASSERT_NE(ini, nullptr);
        ASSERT_NE(sysIni, nullptr);
        // Holds a value only once SetUp has got this far; TearDown takes that as the sign that
        // there is something to put back.
        previous_ = ini;
        driverPath_ = driverFile(std::string(sysIni) + "/odbcinst.ini");
        ASSERT_FALSE(driverPath_.empty());

        const std::string original = readFile(ini);
        std::ostringstream out;
        out << original << "\n[TAVELON_PATH]\n";
        bool inSource = false;
        std::istringstream lines(original);
        for (std::string line; std::getline(lines, line);) {
            // A header line switches the copying on or off, and only the exact text "[TAVELON]"
            // switches it on. Inside that section a line that starts with "Driver" is replaced by
            // one with the path, other lines are copied as they are, and the next header ends it.
            if (!line.empty() && line[0] == '[')
                inSource = line == "[TAVELON]";
            else if (inSource && line.rfind("Driver", 0) == 0)
                out << "Driver = " << driverPath_ << "\n";
            else if (inSource)
                out << line << "\n";
        }
        // The stream is a temporary, so the file is written out and closed at the end of this
        // statement, before ODBCINI names it.
        std::ofstream(folder_ / "odbc.ini") << out.str();
        ::setenv("ODBCINI", (folder_ / "odbc.ini").c_str(), 1);
    }
    void TearDown() override {
        // The environment belongs to the whole process: without this, later tests would go on
        // looking for the copy.
        if (previous_)
            ::setenv("ODBCINI", previous_->c_str(), 1);
        IDatabaseTest::TearDown();
    }

    // Gives the value of the first line that starts with "Driver", whatever section it stands in,
    // or empty text if there is none: "Driver = /a/b.so" gives "/a/b.so". SetUp stops on empty
    // text.
    static std::string driverFile(const std::string& odbcinst) {
        std::istringstream lines(readFile(odbcinst));
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("Driver", 0) == 0) {
                const auto equals = line.find('=');
                // Without an "=" the position is npos, and adding 1 wraps it to 0. The search then
                // runs harmlessly from the start of the line, and the test of equals below turns
                // the line down.
                const auto start = line.find_first_not_of(' ', equals + 1);
                if (equals != std::string::npos && start != std::string::npos)
                    return line.substr(start);
            }
        }
        return {};
    }

    std::optional<std::string> previous_;
    std::string driverPath_;
    tavelon::test::TemporaryFolder folder_{"kestrel-odbc"};
};

TEST_F(DriverByPathTest, DialectComesFromTheServerAndCursorsStayAsSet) {
    EXPECT_EQ(TmSession::defaultSession().dataSourceDescription("TAVELON_PATH"), driverPath_);
    auto database = makeDatabase("TAVELON_PATH");
    // Set before connect to a value that connect would change for "PostgreSQL Unicode". A driver
    // given by path counts as library-style, and then the setting is left as it is.
    database->setOdbcCursors(ocUSE_IF_NEEDED);
    database->connect();
    ASSERT_TRUE(database->Connected());
    ASSERT_NE(database->sqlUnifier(), nullptr);
    EXPECT_EQ(database->sqlUnifier()->dialect(), ISqlUnifier::PostgreSql);
    EXPECT_TRUE(database->sqlUnifier()->libraryStyleDriver());
    EXPECT_FALSE(database->sqlUnifier()->useODBCCursors());
    EXPECT_EQ(database->OdbcCursors(), ocUSE_IF_NEEDED);
    EXPECT_FALSE(database->connection()->usesCursorLibrary());
}

TEST_F(IDatabaseTest, TheFirstDatabaseStaysGlobal) {
    // The test needs the role to be free: an IDatabase still alive from elsewhere would hold it
    // and make the checks below meaningless.
    ASSERT_EQ(IDatabase::global(), nullptr);
    auto first = connected();
    EXPECT_EQ(IDatabase::global(), first.get());

    // The SQL producer's worker connection: a session of its own and the global settings.
    TmSession session;
    auto second = std::make_unique<IDatabase>();
    // The database is given a pointer to the session, which is declared before it and so is
    // destroyed after it.
    second->setSession(&session);
    second->setDataBaseName(first->DataBaseName());
    // The DSN line is left out because setDataBaseName has already given the second connection its
    // data source. The other lines, "Database=" among them, lead it to the same database.
    for (int i = 0; i < first->Params().Count(); ++i)
        if (first->Params().Names(i) != "DSN")
            second->Params().Add(first->Params()[i]);
    second->setOdbcCursors(first->OdbcCursors());
    second->setTransIsolation(first->TransIsolation());
    second->connect();
    EXPECT_EQ(IDatabase::global(), first.get());
    EXPECT_EQ(second->Session(), &session);
    // Written on one connection and read on the other: the row is seen only if both reach the same
    // database and the insert was committed by itself.
    EXPECT_TRUE(second->execQuery("INSERT INTO \"_SETTINGS\" VALUES('Global','Second','2')"));
    auto seen = first->openQuery("SELECT \"Value\" FROM \"_SETTINGS\" WHERE \"Key\"='Second'");
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->Fields(0).AsString(), "2");

    second.reset();
    EXPECT_EQ(IDatabase::global(), first.get());
    // A later object never takes the role, not even after the first is gone.
    auto third = std::make_unique<IDatabase>();
    EXPECT_EQ(IDatabase::global(), first.get());
    // The query goes before the database it was opened on.
    seen.reset();
    first.reset();
    // The role is not handed on to the third object, though it is alive at this moment; it was
    // decided when that object was made.
    EXPECT_EQ(IDatabase::global(), nullptr);
    third.reset();
    EXPECT_EQ(IDatabase::global(), nullptr);
}

TEST_F(IDatabaseTest, AnOwnerDeletesItsDatabase) {
    auto owner = std::make_unique<TComponent>();
    // Deleted by its owner, so no smart pointer holds it. Its destruction must also give up the
    // global role, or global() would point at a dead object.
    auto* database = new IDatabase(owner.get());
    EXPECT_EQ(IDatabase::global(), database);
    owner.reset();
    EXPECT_EQ(IDatabase::global(), nullptr);
}

TEST_F(IDatabaseTest, OpenQueryLogsAndReturnsTheOpenQuery) {
    auto database = connected();
    LogMark log;
    const std::string sql = "SELECT \"Value\" FROM \"_SYSTEM\" WHERE \"Key\"='Version'";
    std::unique_ptr<TmQuery> query = database->openQuery(sql);
    // "Creating new query object" appears because no query was handed in. The second call below
    // hands one in, and that line is missing from its log.
    EXPECT_EQ(log.messages(), (Lines{"Open query requested", "Creating new query object",
                                     "Opening query " + sql, "Query successful."}));
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->DataBase(), database.get());
    EXPECT_EQ(query->SQL(), sql);
    EXPECT_FALSE(query->Eof());
    EXPECT_EQ(query->FieldByName("value").AsString(), "1.9.30");

    // A query handed in is reused, not replaced.
    TmQuery* kept = query.get();
    // The address was noted just above because the call takes the pointer over and gives it back
    // as its result; only the address can show that it is still the same object.
    log.reset();
    const std::string next = "SELECT \"Section\" FROM \"_SYSTEM\"";
    query = database->openQuery(next, std::move(query));
    EXPECT_EQ(log.messages(),
              (Lines{"Open query requested", "Opening query " + next, "Query successful."}));
    EXPECT_EQ(query.get(), kept);
    EXPECT_EQ(query->Fields(0).AsString(), "Application");
}

// Reports its own destruction through a flag held by reference, so the flag must be declared
// before the query and outlive it.
class WatchedQuery : public TmQuery {
public:
    explicit WatchedQuery(bool& destroyed)
        : destroyed_(destroyed) {}
    ~WatchedQuery() override { destroyed_ = true; }

private:
    bool& destroyed_;
};

TEST_F(IDatabaseTest, FailingOpenQueryDestroysTheQueryHandedIn) {
    auto database = connected();
    bool destroyed = false;
    std::unique_ptr<TmQuery> query = std::make_unique<WatchedQuery>(destroyed);
    LogMark log;
    const std::string sql = "SELECT * FROM \"Brak tabeli\"";
    // On failure the query handed in is destroyed and null comes back. A caller who assigns the
    // result to the same pointer, as here, is left with no query at all.
    query = database->openQuery(sql, std::move(query));
    EXPECT_EQ(query, nullptr);
    EXPECT_TRUE(destroyed);
    const Lines messages = log.messages();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0], "Open query requested");
    EXPECT_EQ(messages[1], "Opening query " + sql);
    // rfind with position 0 asks whether the text starts with these words. The rest is the
    // server's message, so only a part of it is looked for.
    EXPECT_EQ(messages[2].rfind("Query failed: ", 0), 0u) << messages[2];
    EXPECT_NE(messages[2].find("\"Brak tabeli\" does not exist"), std::string::npos) << messages[2];

    // A statement without a result set cannot be opened either.
    EXPECT_EQ(database->openQuery("DELETE FROM \"_SETTINGS\" WHERE false"), nullptr);

    // The caller who asks hears the server's words.
    std::string failure;
    EXPECT_EQ(database->openQuery(sql, nullptr, &failure), nullptr);
    EXPECT_NE(failure.find("\"Brak tabeli\" does not exist"), std::string::npos) << failure;
}

TEST_F(IDatabaseTest, ExecQueryLogsAndCountsRows) {
    auto database = connected();
    LogMark log;
    const std::string insert = "INSERT INTO \"_SETTINGS\" VALUES('Exec','A','1'),('Exec','B','2')";
    // 99 is none of the counts expected, so a call that left the variable alone would show.
    std::int64_t rows = 99;
    EXPECT_TRUE(database->execQuery(insert, &rows));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(log.messages(), (Lines{"Creating exec query object", "Executing query " + insert,
                                     "Query successful."}));

    log.reset();
    const std::string update = "UPDATE \"_SETTINGS\" SET \"Value\"='3' WHERE \"Section\"='Exec'";
    EXPECT_TRUE(database->execQuery(update, &rows));
    EXPECT_EQ(rows, 2);
    // The object that executes statements is made by the first call and kept, so from the second
    // call on its creation is not logged.
    EXPECT_EQ(log.messages(), (Lines{"Executing query " + update, "Query successful."}));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"_SETTINGS\" WHERE \"Section\"='Exec' AND "
                     "\"Value\"='3'"),
              "2");
    // Without the count asked for.
    EXPECT_TRUE(database->execQuery("DELETE FROM \"_SETTINGS\" WHERE \"Key\"='B'"));
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"_SETTINGS\" WHERE \"Section\"='Exec'"), "1");
}

TEST_F(IDatabaseTest, ExecQueryAcceptsWarningsOfStatementsThatRan) {
    auto database = connected();
    // Run before the cases so that the line about creating the exec object is out of the way and
    // the logs of the cases have the same three lines.
    ASSERT_TRUE(database->execQuery("SELECT 1"));
    struct Case {
        std::string sql;
        std::string notice;
        std::int64_t rows;
    };
    const Case cases[] = {
        // An UPDATE or DELETE that touches no row.
        {"UPDATE \"_SETTINGS\" SET \"Value\"='x' WHERE \"Key\"='none'", "SQL_NO_DATA", 0},
        {"DELETE FROM \"_SETTINGS\" WHERE \"Key\"='none'", "SQL_NO_DATA", 0},
        // A server notice, as the server wrote it.
        {"DO $$ BEGIN RAISE NOTICE 'Uwaga: zażółć'; END $$", "NOTICE: Uwaga: zażółć", -1},
        {"CREATE TABLE IF NOT EXISTS \"_SETTINGS\" (a INTEGER)",
         "NOTICE: relation \"_SETTINGS\" already exists, skipping", 0},
        // Any other warning of a statement that ran.
        {"DO $$ BEGIN RAISE WARNING 'ostrzeżenie'; END $$", "SQL_SUCCESS_WITH_INFO", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        LogMark log;
        std::int64_t rows = 99;
        EXPECT_TRUE(database->execQuery(c.sql, &rows));
        EXPECT_EQ(log.messages(), (Lines{"Executing query " + c.sql, "Query notice: " + c.notice,
                                         "Query successful."}));
        // A count of -1 in the table means that the number of rows is not checked: the DO blocks
        // leave it open.
        if (c.rows >= 0) {
            EXPECT_EQ(rows, c.rows);
        }
    }
}

TEST_F(IDatabaseTest, ExecQueryFailuresReturnFalse) {
    auto database = connected();
    // This row makes the third case a duplicate. Its key holds "NOTICE:", which the server quotes
    // in the error, so a search of the message for that word would take the failure for a notice.
    ASSERT_TRUE(database->execQuery("INSERT INTO \"_SETTINGS\" VALUES('S','NOTICE: k','v')"));
    struct Case {
        std::string sql;
        std::string inMessage;
    };
    const Case cases[] = {
        {"UPDATE \"Brak\" SET a=1", "\"Brak\" does not exist"},
        {"INSERT INTO \"_SETTINGS\" VALUES('S')", "null value"},
        // The error text holds "NOTICE:" (the duplicate key is quoted): still an error.
        {"INSERT INTO \"_SETTINGS\" VALUES('S','NOTICE: k','w')", "duplicate key"},
        {"DO $$ BEGIN RAISE NOTICE 'przed'; RAISE EXCEPTION 'NOTICE: błąd'; END $$",
         "ERROR: NOTICE: błąd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        LogMark log;
        std::int64_t rows = 99;
        EXPECT_FALSE(database->execQuery(c.sql, &rows));
        // A failure sets the count to -1, so it cannot be mistaken for a statement that ran and
        // touched no row, which gives 0.
        EXPECT_EQ(rows, -1);
        const Lines messages = log.messages();
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0], "Executing query " + c.sql);
        EXPECT_EQ(messages[1].rfind("Query failed: ", 0), 0u) << messages[1];
        EXPECT_NE(messages[1].find(c.inMessage), std::string::npos) << messages[1];
    }
    // The refused duplicate carried 'w'; the first value is still there.
    EXPECT_EQ(scalar("SELECT \"Value\" FROM \"_SETTINGS\" WHERE \"Section\"='S'"), "v");
}

TEST_F(IDatabaseTest, ColonsRunAsWritten) {
    auto database = connected();
    const std::string sql =
        "INSERT INTO \"_SETTINGS\" VALUES('Czas:12:30', ':klucz', 'x:=y :a ::b')";
    // Neither ":klucz" nor ":=" nor "::" may be taken for a named parameter: the text has to reach
    // the table letter for letter.
    ASSERT_TRUE(database->execQuery(sql));
    EXPECT_EQ(scalar("SELECT \"Key\" || '|' || \"Value\" FROM \"_SETTINGS\" "
                     "WHERE \"Section\"='Czas:12:30'"),
              ":klucz|x:=y :a ::b");
    // A cast outside the literal is no parameter either, in both operations.
    ASSERT_TRUE(
        database->execQuery("UPDATE \"_SETTINGS\" SET \"Value\"=12::text WHERE \"Key\"=':klucz'"));
    auto query = database->openQuery(
        "SELECT \"Value\"::integer + 1, ':p' FROM \"_SETTINGS\" WHERE \"Key\"=':klucz'");
    ASSERT_NE(query, nullptr);
    // The update stored 12 as text; the cast back to a number and the 1 added give 13.
    EXPECT_EQ(query->Fields(0).AsInteger(), 13);
    EXPECT_EQ(query->Fields(1).AsString(), ":p");
}

TEST_F(IDatabaseTest, ServerDateAndTimeAreTheServers) {
    auto database = connected();
    // The suite's own connection reads the clock before and after the two calls, so the answers
    // must lie between the readings.
    const auto before = db().query("SELECT CURRENT_DATE, "
                                   "EXTRACT(EPOCH FROM CAST (CURRENT_TIME AS TIME))");
    const TDateTime date = database->serverDate();
    const TDateTime time = database->serverTime();
    const auto after = db().query("SELECT CURRENT_DATE, "
                                  "EXTRACT(EPOCH FROM CAST (CURRENT_TIME AS TIME))");
    ASSERT_TRUE(date.isValid());
    ASSERT_TRUE(time.isValid());

    int y = 0, m = 0, d = 0;
    date.decodeDate(y, m, d);
    // Copies: at() gives a cell by value, and date() refers into it.
    const auto serverDay = before.at(0, 0).date();
    const auto laterDay = after.at(0, 0).date();
    // Either day is right, because midnight may pass between the two readings.
    EXPECT_TRUE((y == serverDay.year && m == serverDay.month && d == serverDay.day) ||
                (y == laterDay.year && m == laterDay.month && d == laterDay.day));
    EXPECT_EQ(date, date.datePart());

    // The time of day, within the two readings around it (to the second).
    const double seconds = time.serial() * 86400.0;
    const double from = std::stod(before.at(0, 1).toString());
    const double to = std::stod(after.at(0, 1).toString());
    // A later reading that is smaller means midnight passed in between, and then there is no range
    // to check. Otherwise a second is allowed on both sides: from 100.7 the lower limit is 99, so
    // an answer cut to whole seconds still fits.
    if (to >= from) {
        EXPECT_GE(seconds, std::floor(from) - 1);
        EXPECT_LE(seconds, to + 1);
    }
    EXPECT_LT(time.serial(), 1.0);
}

TEST_F(IDatabaseTest, ServerDateWithoutAnAnswerIsNotValid) {
    auto database = connected();
    database->Close();
    LogMark log;
    EXPECT_FALSE(database->serverDate().isValid());
    EXPECT_FALSE(database->serverTime().isValid());
    const Lines messages = log.messages();
    // Five lines for either call: requested, object created, opening, failed, no value. The lines
    // of serverTime therefore begin at index 5, its statement is at 7 and its last line at 9.
    ASSERT_EQ(messages.size(), 10u);
    EXPECT_EQ(messages[2], "Opening query SELECT CAST (statement_timestamp() AS DATE)");
    EXPECT_EQ(messages[3].rfind("Query failed: ", 0), 0u);
    EXPECT_EQ(messages[4], "IDatabase::serverDate: the server gave no value");
    EXPECT_EQ(messages[7], "Opening query SELECT CAST (statement_timestamp() AS TIME)");
    EXPECT_EQ(messages[9], "IDatabase::serverTime: the server gave no value");
}

TEST_F(IDatabaseTest, CountQueryRows) {
    auto database = connected();
    ASSERT_TRUE(database->execQuery(
        "CREATE TABLE \"Pozycje\" (\"Id\" INTEGER, \"Nazwa\" VARCHAR(40), \"Grupa\" INTEGER)"));
    ASSERT_TRUE(database->execQuery(
        "INSERT INTO \"Pozycje\" VALUES (1,'Biurko',1),(2,'Krzesło',1),(3,'ORDER',2),"
        "(4,'from here',2),(5,'Szafa',3)"));
    struct Case {
        std::string sql;
        int expected;
        std::string counted; // the statement run, or "" when nothing runs
    };
    // What stands before the main FROM is replaced by "SELECT COUNT(*)" and the rest stays as
    // written, even the tab after From. Statements whose rows this would miscount are refused:
    // DISTINCT over the groups 1, 1, 2, 2, 3 gives 3 rows, while COUNT(*) would say 5. ORDER BY is
    // refused as well, since PostgreSQL will not sort a bare count by an ungrouped column.
    const Case cases[] = {
        {"SELECT * FROM \"Pozycje\" WHERE \"Id\" > 2", 3,
         "SELECT COUNT(*) FROM \"Pozycje\" WHERE \"Id\" > 2"},
        {"SELECT \"Id\" FROM \"Pozycje\"", 5, "SELECT COUNT(*) FROM \"Pozycje\""},
        {"select * from \"Pozycje\" where \"Grupa\" = 1", 2,
         "SELECT COUNT(*) FROM \"Pozycje\" where \"Grupa\" = 1"},
        {"Select \"Nazwa\"\nFrom\t\"Pozycje\"", 5, "SELECT COUNT(*) FROM\t\"Pozycje\""},
        // Words inside literals and quoted names do not count.
        {"SELECT 'from x' AS \"FROM\", \"Id\" FROM \"Pozycje\" WHERE \"Nazwa\" IN "
         "('ORDER', 'from here', 'group by')",
         2,
         "SELECT COUNT(*) FROM \"Pozycje\" WHERE \"Nazwa\" IN ('ORDER', 'from here', 'group "
         "by')"},
        // A sub-select after the main FROM is counted with it.
        {"SELECT * FROM \"Pozycje\" WHERE \"Id\" IN (SELECT \"Id\" FROM \"Pozycje\" WHERE "
         "\"Grupa\" = 2)",
         2,
         "SELECT COUNT(*) FROM \"Pozycje\" WHERE \"Id\" IN (SELECT \"Id\" FROM \"Pozycje\" "
         "WHERE \"Grupa\" = 2)"},
        {"SELECT * FROM \"Pozycje\" ORDER BY \"Id\"", -1, ""},
        {"select * from \"Pozycje\" order by 1", -1, ""},
        {"SELECT \"Grupa\" FROM \"Pozycje\" GROUP BY \"Grupa\"", -1, ""},
        {"select \"Grupa\" from \"Pozycje\" group by \"Grupa\"", -1, ""},
        {"SELECT \"Id\" FROM \"Pozycje\" UNION SELECT 7", -1, ""},
        {"SELECT DISTINCT \"Grupa\" FROM \"Pozycje\"", -1, ""},
        {"SELECT 1", -1, ""},
        {"", -1, ""},
        {"SELECT (SELECT MAX(\"Id\") FROM \"Pozycje\") AS m, \"Id\" FROM \"Pozycje\"", -1, ""},
    };
    // A statement as the log shows it: a tab or a line break by its code, the line one.
    const auto logged = [](std::string text) {
        // After a replacement the search goes on behind the inserted code: in "a", tab, "b" the
        // tab is found at 1, its four-character code takes its place, and the next search starts
        // at 5.
        for (const auto& [from, to] : {std::pair<std::string, std::string>{"\t", "\\x09"},
                                       std::pair<std::string, std::string>{"\n", "\\x0A"}})
            for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos;
                 at += to.size())
                text.replace(at, from.size(), to);
        return text;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        LogMark log;
        EXPECT_EQ(database->countQueryRows(c.sql), c.expected);
        const Lines messages = log.messages();
        if (c.counted.empty()) {
            // A refused statement leaves this single line, so nothing was sent to the server.
            EXPECT_EQ(messages, Lines{"Cannot count rows of query " + logged(c.sql)});
        } else {
            EXPECT_EQ(messages, (Lines{"Open query requested", "Creating new query object",
                                       "Opening query " + logged(c.counted), "Query successful."}));
        }
    }
    // A count statement that fails gives no count.
    EXPECT_EQ(database->countQueryRows("SELECT * FROM \"Brak\""), -1);
    // Here the table exists but the column does not. The rewriting succeeds and the server refuses
    // the count, which also gives -1.
    EXPECT_EQ(database->countQueryRows("SELECT * FROM \"Pozycje\" WHERE \"Brak\" = 1"), -1);
}

TEST_F(IDatabaseTest, QueryReadsRowsAndFields) {
    auto database = connected();
    ASSERT_TRUE(
        database->execQuery("CREATE TABLE \"Wiersze\" (\"Nr\" INTEGER, \"Tekst\" VARCHAR(40), "
                            "\"Kwota\" NUMERIC(15,2), \"Liczba\" DOUBLE PRECISION, \"Dzien\" DATE, "
                            "\"Chwila\" TIMESTAMP)"));
    // The second row sets empty text beside nulls, and the third has 1899-12-30, whose serial is
    // 0, to tell a real day 0 from a missing date.
    ASSERT_TRUE(database->execQuery(
        "INSERT INTO \"Wiersze\" VALUES (1,'Zażółć',1234567.89,1234567.891,'2024-02-29',"
        "'2024-03-05 09:04:03.250'),(2,'',NULL,NULL,NULL,NULL),(3,'12',0.5,-1.5,'1899-12-30',"
        "'2000-01-01 00:00:00')"));
    auto query = database->openQuery("SELECT * FROM \"Wiersze\" ORDER BY \"Nr\"");
    ASSERT_NE(query, nullptr);
    EXPECT_EQ(query->RecordCount(), 3);
    EXPECT_EQ(query->FieldCount(), 6);
    EXPECT_EQ(query->Fields(1).FieldName(), "Tekst");
    // Two ways to ask for a field: FindField answers null for an unknown name, FieldByName raises.
    EXPECT_EQ(query->FindField("brak"), nullptr);
    EXPECT_THROW(query->FieldByName("brak"), EDatabaseError);

    EXPECT_TRUE(query->Bof());
    EXPECT_FALSE(query->Eof());
    EXPECT_EQ(query->FieldByName("nr").AsInteger(), 1);
    EXPECT_EQ(query->FieldByName("TEKST").AsString(), "Zażółć");
    EXPECT_EQ(query->FieldByName("Kwota").AsString(), "1234567.89");
    EXPECT_DOUBLE_EQ(query->FieldByName("Kwota").AsFloat(), 1234567.89);
    EXPECT_EQ(query->FieldByName("Liczba").AsFloat(), 1234567.891);
    EXPECT_EQ(query->FieldByName("Dzien").AsDateTime(), TDateTime::fromDate(2024, 2, 29));
    EXPECT_EQ(query->FieldByName("Chwila").AsDateTime(),
              TDateTime::fromDateAndTime(2024, 3, 5, 9, 4, 3, 250));

    query->Next();
    EXPECT_FALSE(query->Bof());
    // Records are numbered from 0, so the second row is number 1.
    EXPECT_EQ(query->RecNo(), 1);
    // Empty text is no null; null reads as nothing.
    EXPECT_FALSE(query->FieldByName("Tekst").IsNull());
    EXPECT_EQ(query->FieldByName("Tekst").AsString(), "");
    EXPECT_TRUE(query->FieldByName("Kwota").IsNull());
    EXPECT_EQ(query->FieldByName("Kwota").AsString(), "");
    EXPECT_EQ(query->FieldByName("Kwota").AsFloat(), 0.0);
    EXPECT_FALSE(query->FieldByName("Dzien").AsDateTime().isValid());
    // Empty text is a value but no number, so it raises, whereas the null amount above reads as
    // 0.0.
    EXPECT_THROW(query->FieldByName("Tekst").AsInteger(), EConvertError);

    query->Next();
    EXPECT_EQ(query->FieldByName("Tekst").AsInteger(), 12);
    EXPECT_EQ(query->FieldByName("Dzien").AsDateTime().serial(), 0.0);
    // Arriving at the last row is not yet the end; it takes one more Next, which finds no row.
    EXPECT_FALSE(query->Eof());
    query->Next();
    EXPECT_TRUE(query->Eof());
    // At the end the last row stays current, so its fields can still be read. That is why Prior
    // then goes to row 2 and not back to row 3.
    EXPECT_EQ(query->FieldByName("Nr").AsInteger(), 3);
    query->Prior();
    EXPECT_FALSE(query->Eof());
    EXPECT_EQ(query->FieldByName("Nr").AsInteger(), 2);
    query->First();
    EXPECT_TRUE(query->Bof());
    EXPECT_EQ(query->FieldByName("Nr").AsInteger(), 1);
    query->Last();
    // Last sets the end mark at once, unlike stepping onto the same row with Next.
    EXPECT_TRUE(query->Eof());
    EXPECT_EQ(query->FieldByName("Nr").AsInteger(), 3);

    auto empty = database->openQuery("SELECT * FROM \"Wiersze\" WHERE false");
    // No rows is a success: the query comes back open, at its beginning and its end at once, and
    // its fields read as null.
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->IsEmpty());
    EXPECT_TRUE(empty->Eof());
    EXPECT_TRUE(empty->Bof());
    EXPECT_TRUE(empty->Fields(0).IsNull());
}

TEST_F(IDatabaseTest, FieldsShowTheirValuesAsTheUserReadsThem) {
    auto database = connected();
    // The no-break space that parts the thousands in the formatted numbers; an ordinary space
    // would not compare equal.
    const std::string nbsp = "\u00a0";
    auto query = database->openQuery(
        "SELECT 7 AS \"Nr\", 'Zażółć'::varchar AS \"Tekst\", 1234567.891::float8 AS \"Liczba\", "
        "1234567890123.45::numeric(15,2) AS \"Kwota\", DATE '2024-02-29' AS \"Dzien\", "
        "TIME '09:04:03' AS \"Godzina\", TIMESTAMP '2024-03-05 09:04:03' AS \"Chwila\", "
        "NULL::numeric AS \"Brak\"");
    ASSERT_NE(query, nullptr);
    struct Case {
        const char* field;
        TFieldType type;
        std::string plain;
        std::string formatted; // with ",0.00"
    };
    // The format ",0.00" groups the thousands and rounds to two places, so 1234567.891 ends in
    // 567,89 and the integer 7 gains ",00". Text, dates and times ignore it, and null stays empty
    // in both columns.
    const Case cases[] = {
        {"Nr", ftInteger, "7", "7,00"},
        {"Tekst", ftString, "Zażółć", "Zażółć"},
        {"Liczba", ftFloat, "1234567,891", "1" + nbsp + "234" + nbsp + "567,89"},
        {"Kwota", ftFloat, "1234567890123,45",
         "1" + nbsp + "234" + nbsp + "567" + nbsp + "890" + nbsp + "123,45"},
        {"Dzien", ftDate, "29.02.2024", "29.02.2024"},
        {"Godzina", ftTime, "09:04:03", "09:04:03"},
        {"Chwila", ftDateTime, "05.03.2024 09:04:03", "05.03.2024 09:04:03"},
        {"Brak", ftFloat, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TField& field = query->Fields(query->FieldByName(c.field).Index());
        EXPECT_EQ(field.DataType(), c.type);
        // Read before the format is set, because the format stays with the field from then on.
        EXPECT_EQ(field.DisplayText(), c.plain);
        field.setDisplayFormat(",0.00");
        EXPECT_EQ(field.DisplayText(), c.formatted);
    }
}

TEST_F(IDatabaseTest, AStatementOpenedOnAnotherThreadEndsWhenCancelled) {
    auto database = connected();
    // Nothing runs: nothing to cancel, and no harm done.
    EXPECT_FALSE(database->CancelRunningStatement());
    const std::string sleeping = "SELECT 1 AS x FROM pg_sleep(60)";
    // openQuery blocks until the server answers, so it needs a thread of its own. The future is
    // declared after the database and the statement that the thread uses; if an ASSERT ends the
    // test early, its destructor waits for the thread before they are destroyed.
    auto opened = std::async(std::launch::async, [&] {
        std::string failure;
        auto query = database->openQuery(sleeping, nullptr, &failure);
        return query ? std::string("opened") : failure;
    });
    // Once the server runs it, the cancel ends it. Sessions of this test's database only: other
    // tests share the server.
    ASSERT_TRUE(tavelon::test::eventually(
        [&] {
            // The text of this very query holds "pg_sleep(60)" as well, so without leaving out its
            // own backend it would find itself and never give 0.
            return scalar("SELECT count(*) FROM pg_stat_activity WHERE datname = "
                          "current_database() AND state = 'active' AND query LIKE "
                          "'%pg_sleep(60)%' AND pid <> pg_backend_pid()") != "0";
        },
        std::chrono::seconds(20)))
        << "the statement never ran";
    // Called only after the server is seen running the statement: a cancel sent too early would
    // find nothing to stop, and the sleep would go on.
    EXPECT_TRUE(database->CancelRunningStatement());
    // Against a hang only; the server's own words say the cancel, not the sleep, ended it.
    ASSERT_EQ(opened.wait_for(std::chrono::seconds(50)), std::future_status::ready);
    EXPECT_NE(opened.get().find("canceling statement due to user request"), std::string::npos);
    // The connection is still good.
    std::string failure;
    EXPECT_NE(database->openQuery("SELECT 1", nullptr, &failure), nullptr) << failure;
}

TEST_F(IDatabaseTest, TransactionsEndWithAutomaticCommitOn) {
    auto database = connected();
    // A second connection to look from outside: it must see 0 rows while the transaction is open,
    // though the insert has succeeded.
    auto other = connect();
    database->StartTransaction();
    EXPECT_TRUE(database->InTransaction());
    EXPECT_FALSE(database->connection()->autoCommit());
    ASSERT_TRUE(database->execQuery("INSERT INTO \"_SETTINGS\" VALUES('T','A','1')"));
    EXPECT_EQ(
        other->query("SELECT COUNT(*) FROM \"_SETTINGS\" WHERE \"Section\"='T'").at(0, 0).integer(),
        0);
    database->Rollback();
    EXPECT_FALSE(database->InTransaction());
    // Rollback and Commit both switch automatic commit on again. If it stayed off, later
    // statements would silently gather in a transaction that nobody ends.
    EXPECT_TRUE(database->connection()->autoCommit());
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM \"_SETTINGS\" WHERE \"Section\"='T'"), "0");

    database->StartTransaction();
    ASSERT_TRUE(database->execQuery("INSERT INTO \"_SETTINGS\" VALUES('T','B','2')"));
    database->Commit();
    EXPECT_TRUE(database->connection()->autoCommit());
    // Only the committed key is left; a surviving "A" would mean the rollback had not undone the
    // first insert.
    EXPECT_EQ(scalar("SELECT \"Key\" FROM \"_SETTINGS\" WHERE \"Section\"='T'"), "B");
}

TEST_F(IDatabaseTest, PackSetsTheIsolationItIsGiven) {
    // Uses the plain connection class, whose Open keeps the isolation it was given; connect of
    // IDatabase sets read committed itself.
    TmDataBase database;
    database.setDataBaseName("TAVELON");
    database.Params().Add("Database=" + databaseName());
    database.setTransIsolation(TxnSerializable);
    database.Open();
    TmQuery query;
    query.setDataBase(&database);
    // Asks the server for the level in force, so the check does not rest on the property set
    // above.
    query.setSQL("SHOW transaction_isolation");
    query.Open();
    EXPECT_EQ(query.Fields(0).AsString(), "serializable");
    database.Close();
    EXPECT_FALSE(database.Connected());
    // Open of the query raises on a closed connection, where openQuery of IDatabase returns null.
    EXPECT_THROW(query.Open(), ESQLerror);
}

} // namespace

namespace {

using ChunkedRead = tavelon::test::ProgramDatabaseTest;

// A large result is read in blocks that the driver's own fetch (a thousand rows a round trip,
// the data source's Fetch) divides: a block straddling two of its fetches made the driver ask
// the server for the few rows it lacked, a further round trip for every thousand rows.
TEST_F(ChunkedRead, EveryRoundTripOfTheReadBringsAThousandRows) {
    const tavelon::test::FetchCountingView view(db(), 3000);
    std::size_t rows = 0;
    {
        // The reader lives in a block of its own, so it is gone before the same connection is
        // asked for the number of fetches.
        TmChunkReader reader(*database_, "SELECT * FROM \"Wiersze widziane\"");
        while (!reader.done())
            rows += reader.next(100).rowCount();
    }
    // The parts are added up and only their sum is checked, so how many rows one call hands over
    // is left open.
    EXPECT_EQ(rows, 3000u);
    const std::unique_ptr<TmQuery> fetches =
        database_->openQuery(tavelon::test::FetchCountingView::kFetchesRead);
    ASSERT_TRUE(fetches && !fetches->Eof());
    // 3000 rows at a thousand a round trip make exactly 3. Blocks that did not fit the driver's
    // fetches would raise the number, though the rows would still be right.
    EXPECT_EQ(fetches->Fields(0).AsString(), "3");
}

} // namespace
