// The library's Database against the real server through the data source TAVELON.
#include "platform/odbc/connection.h"
#include "tests/ui/core/library_database_fixture.h"
#include "ui/core/database.h"
#include "ui/core/sql_unifier.h"
#include "ui/core/text_helpers.h"

#include <gtest/gtest.h>
#include <wx/regex.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::LibraryDatabaseTest;
using tavelon::test::LogCapture;
using tavelon::test::utf8;

namespace {

// Runs Database against a PostgreSQL server and checks it from outside: db(), the fixture's own
// connection, creates the tables and reads back what the server holds, while openDatabase() gives
// the object under test. The two are separate sessions, so db() sees only what the Database has
// committed, and the transaction tests depend on that. Failures show as false, an invalid Query or
// a zero count, with the diagnostics in lastError() while the connection is open. Table lists are
// sorted before they are compared, so the driver's order does not matter.
std::vector<wxString> sorted(const wxArrayString& names) {
    std::vector<wxString> list(names.begin(), names.end());
    std::sort(list.begin(), list.end());
    return list;
}

class LibraryDatabase : public LibraryDatabaseTest {
protected:
    std::string currentDatabase(Database& database) {
        // Column 1 is read with no next() before it: a fresh result already answers from its first
        // row.
        return database.openQuery("SELECT current_database()")[1].GetString().utf8_string();
    }
};

TEST_F(LibraryDatabase, ConnectsWithOdbc3AutoCommitAndWithoutTheCursorLibrary) {
    auto database = openDatabase();
    ASSERT_TRUE(database->isOpen());
    const tavelon::odbc::Connection* connection = database->connection();
    ASSERT_NE(connection, nullptr);

    EXPECT_EQ(connection->environment()->odbcVersion(), 3);
    EXPECT_FALSE(connection->usesCursorLibrary());
    EXPECT_TRUE(connection->autoCommit());
    // Results go to absolute rows and back: LibraryQuery.NextGotoRowAndPrevMoveAsATable.

    ASSERT_NE(database->sqlUnifier(), nullptr);
    EXPECT_EQ(database->sqlUnifier()->dialect(), SqlUnifier::PostgreSql);
    EXPECT_EQ(database->driverName(), "PostgreSQL Unicode");
    EXPECT_EQ(currentDatabase(*database), databaseName());

    // A second connect changes nothing.
    const SqlUnifier* unifier = database->sqlUnifier();
    // Success here means only that a connection is open, not that this login is good. The
    // Connection and SqlUnifier objects stay the same, so pointers taken earlier still hold.
    EXPECT_TRUE(database->connect("someone", "else"));
    EXPECT_EQ(database->connection(), connection);
    EXPECT_EQ(database->sqlUnifier(), unifier);
}

TEST_F(LibraryDatabase, TheDriverIsFoundUnderTheExactDataSourceNameOnly) {
    // The driver manager opens "tavelon" as TAVELON, but its list names only TAVELON.
    Database database(wxString::FromUTF8("DSN=tavelon;Database=" + databaseName()));
    ASSERT_TRUE(database.connect("", "")) << database.lastError();
    // An empty driver name is therefore no sign of a closed Database, though a closed one gives it
    // too; isOpen() tells them apart.
    EXPECT_EQ(database.driverName(), "");
    // The server's own name still picks the dialect.
    EXPECT_EQ(database.sqlUnifier()->dialect(), SqlUnifier::PostgreSql);
}

TEST_F(LibraryDatabase, UserAndPasswordCannotAddConnectionAttributes) {
    // Local connections are trusted, so any password logs in: what counts is which database
    // the connection reaches.
    auto database =
        std::make_unique<Database>(wxString::FromUTF8("DSN=TAVELON;Database=" + databaseName()));
    // Put unescaped between the braces of a PWD attribute, this password would read as
    // PWD={x};Database=postgres;{} and add a second Database attribute. The server is then asked
    // which database was really reached.
    ASSERT_TRUE(database->connect("tavelon", "x};Database=postgres;{")) << database->lastError();
    EXPECT_EQ(currentDatabase(*database), databaseName());

    // The driver reads a user name literally, braces included: one that could end its own
    // attribute is refused.
    tavelon::test::LogCapture log;
    Database other(wxString::FromUTF8("DSN=TAVELON;Database=" + databaseName()));
    EXPECT_FALSE(other.connect("tavelon;Database=postgres", ""));
    EXPECT_FALSE(other.isOpen());
    // The reason is looked for in the log because a Database that did not open keeps no error
    // history.
    EXPECT_TRUE(log.contains(wxLOG_Debug, "IM008"));
}

TEST_F(LibraryDatabase, TextAndBinaryParametersRoundTripUnchanged) {
    auto database = openDatabase();
    ASSERT_TRUE(database->execQuery(
        "CREATE TABLE \"Parametry\" (\"id\" INTEGER, \"t\" TEXT, \"b\" BYTEA)"));

    std::string allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes += static_cast<char>(i);
    // The quotes, the "?" and the "--" would change the statement if the value were pasted into
    // it; as a bound parameter they are plain characters.
    wxString text = utf8("Zażółć gęślą jaźń ĄĆĘŁŃÓŚŹŻ 'x' \"y\" \\ ? ; -- ");
    // PostgreSQL's TEXT cannot store a zero character, so this loop starts at 1, while the BYTEA
    // value above includes byte 0.
    for (int c = 1; c < 256; ++c) // every character that has a byte of its own, but NUL
        text += wxUniChar(c);

    // The flag beside a value chooses how its string is sent: as text when false or left out, as
    // bytes, one per character, when true. The INTEGER column is also given its value as text,
    // "1".
    ASSERT_TRUE(database->execQuery("INSERT INTO \"Parametry\" VALUES (?, ?, ?)",
                                    {{"1"}, {text, false}, {binaryString(allBytes), true}}));
    // The server itself counts octet_length, so an encoding mistake that the way back happens to
    // undo would still show. Matching on the text as well means a row is found only if the
    // parameter equals what was stored.
    Query row = database->openQuery("SELECT \"t\", \"b\", octet_length(\"b\") FROM \"Parametry\" "
                                    "WHERE \"id\" = ? AND \"t\" = ?",
                                    {{"1"}, {text}});
    ASSERT_TRUE(row.isValid()) << database->lastError();
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row[1].GetString(), text);
    EXPECT_EQ(row[3].GetLong(), 256) << "every byte arrived as one byte";
    std::string back;
    ASSERT_TRUE(binaryBytes(row[2].GetString(), back));
    EXPECT_EQ(back, allBytes);

    // A binary parameter holds bytes only.
    EXPECT_FALSE(database->openQuery("SELECT ?", {{utf8("ż"), true}}).isValid());
    // The message counts parameters from 1, as the column numbers of a Query do.
    EXPECT_TRUE(database->lastError().Contains("parameter 1")) << database->lastError();
}

// A character UTF-8 cannot carry (here above U+10FFFF) becomes "?" alone, in a parameter as
// in the statement's own text; the rest of the value arrives.
TEST_F(LibraryDatabase, ACharacterUtf8CannotCarryLosesOnlyItself) {
    auto database = openDatabase();
    wxString text = "abc";
    text += wxUniChar(0x11B6DB);
    text += "def";
    // The same text travels twice, bound in column 1 and inside the statement in column 2, so both
    // conversions are checked.
    Query row = database->openQuery("SELECT CAST(? AS TEXT), '" + text + "'", {{text}});
    ASSERT_TRUE(row.isValid()) << database->lastError();
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row[1].GetString(), "abc?def");
    EXPECT_EQ(row[2].GetString(), "abc?def");
}

TEST_F(LibraryDatabase, AFailedStatementGivesAnInvalidQueryAndAnEntryInTheErrorHistory) {
    auto database = openDatabase();
    LogCapture log;
    // The server ignores the SQL comment; it is a marker that the log is searched for below.
    Query query = database->openQuery("SELECT * FROM \"Brak\" /* statement-text */");
    EXPECT_FALSE(query.isValid());
    EXPECT_EQ(query.columnsCount(), 0u);
    EXPECT_FALSE(query.next());
    EXPECT_TRUE(query[1].IsNull());
    EXPECT_FALSE(database->execQuery("DELETE FROM \"Brak\""));

    const wxString error = database->lastError();
    EXPECT_TRUE(error.StartsWith("SQL State = 42P01\n")) << error;
    EXPECT_TRUE(error.Contains("relation \"Brak\" does not exist")) << error;
    EXPECT_TRUE(log.contains(wxLOG_Debug, "42P01"));
    EXPECT_FALSE(log.anyContains("statement-text")) << "statement texts are never logged";

    // Five entries are kept, oldest first; the newest is the last error.
    for (int i = 1; i <= 7; ++i)
        database->execQuery(wxString::Format("SELECT * FROM \"Brak%d\"", i));
    // Nine statements have failed by now, two on "Brak" and then Brak1 to Brak7. The five kept are
    // Brak3 to Brak7, so entry 0 names Brak3 and entry 4 names Brak7.
    const wxArrayString history = database->errorHistory();
    ASSERT_EQ(history.size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(history[i].Contains(wxString::Format("\"Brak%d\"", i + 3))) << history[i];
    EXPECT_EQ(database->lastError(), history[4]);

    // A failure leaves the connection usable.
    EXPECT_EQ(database->openQuery("SELECT 41 + 1")[1].GetLong(), 42);
}

TEST_F(LibraryDatabase, TableNamesLeaveOutViewsAndUnderscoredTables) {
    auto database = openDatabase();
    db().execute("CREATE TABLE \"Rejestr\" (\"id\" INTEGER)");
    db().execute("CREATE VIEW \"Widok\" AS SELECT * FROM \"Rejestr\"");
    // A table in another schema must stay out of both lists, just as the view does.
    db().execute("CREATE SCHEMA \"inny\"");
    db().execute("CREATE TABLE \"inny\".\"Obca\" (\"id\" INTEGER)");

    // The base tables of the current schema, read from the catalogue views rather than the
    // driver's table list the code itself uses; the schema's own service and description
    // tables (db/) begin with "_".
    std::vector<wxString> data;
    std::vector<wxString> all;
    const auto tables =
        db().query("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                   "current_schema() AND table_type = 'BASE TABLE'");
    for (std::size_t r = 0; r < tables.rowCount(); ++r) {
        const std::string table = tables.at(r, 0).toString();
        all.push_back(utf8(table.c_str()));
        if (table.front() != '_')
            data.push_back(utf8(table.c_str()));
    }
    std::sort(data.begin(), data.end());
    std::sort(all.begin(), all.end());
    // These two checks keep the comparison meaningful: without a plain table and an underscored
    // one in the expected lists, both settings of the flag could give the same answer.
    ASSERT_NE(std::find(data.begin(), data.end(), "Rejestr"), data.end());
    ASSERT_NE(std::find(all.begin(), all.end(), "_SETTINGS"), all.end());

    EXPECT_EQ(sorted(database->tableNames(false)), data);
    EXPECT_EQ(sorted(database->tableNames(true)), all);
    for (const char* other : {"Widok", "Obca"})
        EXPECT_EQ(std::count(all.begin(), all.end(), other), 0) << other;
}

TEST_F(LibraryDatabase, TableColumnsOfExactlyThatTableInDriverOrder) {
    auto database = openDatabase();
    db().execute("CREATE TABLE \"A_B\" (\"Nr\" INTEGER, \"Nazwa środka\" VARCHAR(40), "
                 "\"Kwota\" NUMERIC(15,2), \"Data\" DATE, \"Opis\" TEXT, \"Skan\" BYTEA, "
                 "\"Znacznik\" TIMESTAMP)");
    // In an ODBC catalogue search "_" stands for any one character, so an unescaped A_B would
    // match AxB too and bring in its column "Obce".
    db().execute("CREATE TABLE \"AxB\" (\"Obce\" INTEGER)");
    db().execute("CREATE SCHEMA \"inny\"");
    // The same table name in another schema must not add its columns either.
    db().execute("CREATE TABLE \"inny\".\"A_B\" (\"Obce\" INTEGER)");

    // The old entry must be gone afterwards: on an open connection the list is replaced, and an
    // unknown table empties it, whereas a closed Database leaves it alone.
    std::vector<Database::Column> columns = {{"old", ftString}};
    database->tableColumns("A_B", columns);
    std::vector<std::pair<wxString, FieldType>> got;
    for (const auto& c : columns)
        got.emplace_back(c.name, c.type);
    // The expected types include two that are easy to miss: NUMERIC(15,2) counts as currency, and
    // a TIMESTAMP column gets ftNone.
    const std::vector<std::pair<wxString, FieldType>> expected = {
        {"Nr", ftInteger},     {utf8("Nazwa środka"), ftString},
        {"Kwota", ftCurrency}, {"Data", ftDate},
        {"Opis", ftText},      {"Skan", ftBlob},
        {"Znacznik", ftNone}};
    EXPECT_EQ(got, expected);

    database->tableColumns("Brak", columns);
    EXPECT_TRUE(columns.empty());
}

TEST_F(LibraryDatabase, DriverAndServerVersions) {
    auto database = openDatabase();
    const wxString driver = database->driverVersion();
    EXPECT_EQ(driver.utf8_string(), db().driverVersion());
    EXPECT_TRUE(wxRegEx("^[0-9]{2}\\.[0-9]{2}\\.[0-9]{4}$").Matches(driver)) << driver;

    // The server's version text reads "PostgreSQL 15.x (Debian …) on …".
    const std::string server = db().query("SHOW server_version").at(0, 0).text();
    const wxString version = database->serverVersion();
    // The server's setting may carry a packager's suffix: "15.4 (Debian 15.4-2)" is cut to "15.4".
    // With no space, find gives npos and substr keeps the whole text.
    EXPECT_EQ(version.utf8_string(), server.substr(0, server.find(' ')));
    // This ties the test to a server of major version 15; running it against another one means
    // changing this line.
    EXPECT_TRUE(version.StartsWith("15.")) << version;
}

TEST_F(LibraryDatabase, ServerDateAndTime) {
    auto database = openDatabase();
    const auto today = db().query("SELECT CURRENT_DATE").at(0, 0).date();
    const wxDateTime date = database->serverDate();
    ASSERT_TRUE(date.IsValid());
    EXPECT_EQ(date.GetYear(), today.year);
    // wxDateTime counts months from 0, the ODBC date from 1.
    EXPECT_EQ(date.GetMonth() + 1, today.month);
    EXPECT_EQ(date.GetDay(), today.day);
    EXPECT_EQ(date.GetHour(), 0);

    const auto now = db().query("SELECT CAST(CURRENT_TIME AS TIME(0))").at(0, 0).time();
    const wxDateTime time = database->serverTime();
    ASSERT_TRUE(time.IsValid());
    // Both times are turned into seconds since midnight so that a few seconds between the two
    // queries do no harm: 10:59:59 and 11:00:01 become 39599 and 39601, which differ by 2 although
    // hour, minute and second all differ.
    const int seconds = time.GetHour() * 3600 + time.GetMinute() * 60 + time.GetSecond();
    const int expected = now.hour * 3600 + now.minute * 60 + now.second;
    EXPECT_LE(std::abs(seconds - expected), 5);
    EXPECT_TRUE(time.IsSameDate(wxDateTime::Today())) << "a time of day is set on today";
}

TEST_F(LibraryDatabase, CountsOfTablesAndQueries) {
    auto database = openDatabase();
    db().execute("CREATE TABLE \"Środki\" (\"grupa\" INTEGER)");
    db().execute("INSERT INTO \"Środki\" VALUES (1), (1), (2), (3), (3), (3)");
    EXPECT_EQ(database->countTableRows(utf8("Środki")), 6);
    EXPECT_EQ(database->countTableRows("Brak"), 0);

    struct Case {
        const char* sql;
        long rows;
    };
    // The count must be of the rows the whole query returns. Swapping the column list for COUNT(*)
    // would give the grouped query one count per group, 2, 1 and 3, instead of its 3 rows; the
    // UNION drops duplicates, leaving 1, 2, 3 and 9. A query that fails counts as 0.
    for (const Case& c : std::vector<Case>{
             {"SELECT * FROM \"Środki\"", 6},
             {"SELECT \"grupa\" FROM \"Środki\" GROUP BY \"grupa\"", 3},
             {"SELECT \"grupa\" FROM \"Środki\" UNION SELECT 9", 4},
             {"SELECT * FROM \"Środki\" WHERE \"grupa\" = 3 ORDER BY 1", 3},
             {"SELECT * FROM \"Środki\" WHERE false", 0},
             {"SELECT * FROM \"Brak\"", 0},
         })
        EXPECT_EQ(database->countQueryRows(utf8(c.sql)), c.rows) << c.sql;

    // A table name is one name, whatever it holds.
    db().execute("CREATE TABLE \"Dziwna\"\"Nazwa\" (\"x\" INTEGER)");
    db().execute("INSERT INTO \"Dziwna\"\"Nazwa\" VALUES (1), (2)");
    // The caller passes the bare name and countTableRows does the quoting, doubling the quote
    // inside it; a name quoted beforehand would mean a different table.
    EXPECT_EQ(database->countTableRows("Dziwna\"Nazwa"), 2);
    // The whole text is looked up as one table name, which does not exist, hence 0.
    EXPECT_EQ(database->countTableRows(utf8("Środki\"; DROP TABLE \"Środki")), 0);
    EXPECT_EQ(database->countTableRows(utf8("Środki")), 6) << "the table is still there";
}

TEST_F(LibraryDatabase, DmlThatTouchesNoRowIsASuccessWithItsRowCount) {
    auto database = openDatabase();
    db().execute("CREATE TABLE \"Zmiany\" (\"id\" INTEGER, \"s\" VARCHAR(10))");
    db().execute("INSERT INTO \"Zmiany\" VALUES (1, 'a'), (2, 'b'), (3, 'c')");

    // The start value is no possible answer, so the 0 below shows that the count was really
    // written.
    long affected = -5;
    EXPECT_TRUE(
        database->execQuery("UPDATE \"Zmiany\" SET \"s\" = 'x' WHERE \"id\" > 9", {}, &affected));
    EXPECT_EQ(affected, 0);
    EXPECT_TRUE(database->execQuery("DELETE FROM \"Zmiany\" WHERE \"id\" = ?", {{"7"}}, &affected));
    EXPECT_EQ(affected, 0);
    EXPECT_TRUE(database->execQuery("UPDATE \"Zmiany\" SET \"s\" = ? WHERE \"id\" <= 2",
                                    {{utf8("ż")}}, &affected));
    EXPECT_EQ(affected, 2);
    Query insert = database->openQuery("INSERT INTO \"Zmiany\" VALUES (4, 'd')");
    EXPECT_TRUE(insert.isValid());
    // A statement without a result set still gives a valid Query, which carries the row count.
    EXPECT_EQ(insert.affectedRows(), 1);
    // ODBC 3 answers an UPDATE or DELETE that touches no row with SQL_NO_DATA, not plain success;
    // it must not end up in the history as an error.
    EXPECT_TRUE(database->errorHistory().IsEmpty());
}

TEST_F(LibraryDatabase, TransactionsCommitAndRollBack) {
    auto database = openDatabase();
    db().execute("CREATE TABLE \"Ruch\" (\"id\" INTEGER)");
    auto seen = [&] { return db().query("SELECT COUNT(*) FROM \"Ruch\"").at(0, 0).integer(); };

    ASSERT_TRUE(database->beginTransaction());
    ASSERT_TRUE(database->execQuery("INSERT INTO \"Ruch\" VALUES (1)"));
    EXPECT_EQ(seen(), 0) << "not committed yet";
    EXPECT_TRUE(database->rollbackTransaction());
    EXPECT_EQ(seen(), 0);

    ASSERT_TRUE(database->beginTransaction());
    ASSERT_TRUE(database->execQuery("INSERT INTO \"Ruch\" VALUES (2)"));
    EXPECT_TRUE(database->commitTransaction());
    EXPECT_EQ(seen(), 1);

    // Back in auto-commit: each statement is committed at once.
    ASSERT_TRUE(database->execQuery("INSERT INTO \"Ruch\" VALUES (3)"));
    // Row 1 was rolled back, so rows 2 and 3 make the count. It would still be 1 if the commit had
    // left auto-commit off, since row 3 would then wait in an open transaction.
    EXPECT_EQ(seen(), 2);
}

TEST_F(LibraryDatabase, AFailedCommitStillRestoresAutoCommit) {
    auto database = openDatabase();
    // A deferred key is checked only at the commit, which then fails.
    db().execute("CREATE TABLE \"Klucz\" (\"id\" INTEGER, "
                 "CONSTRAINT \"jeden\" UNIQUE (\"id\") DEFERRABLE INITIALLY DEFERRED)");
    ASSERT_TRUE(database->beginTransaction());
    EXPECT_FALSE(database->connection()->autoCommit());
    // Both rows are accepted here in spite of their equal ids; the unique violation, 23505, comes
    // only from the commit.
    ASSERT_TRUE(database->execQuery("INSERT INTO \"Klucz\" VALUES (1), (1)"));
    EXPECT_FALSE(database->commitTransaction());
    EXPECT_TRUE(database->lastError().Contains("23505")) << database->lastError();

    // Auto-commit must come back even when the commit fails; otherwise later statements would
    // gather in a transaction that nobody knows to end.
    EXPECT_TRUE(database->connection()->autoCommit());
    EXPECT_EQ(database->countTableRows("Klucz"), 0) << "the failed transaction left nothing";
    ASSERT_TRUE(database->execQuery("INSERT INTO \"Klucz\" VALUES (5)"));
    EXPECT_EQ(db().query("SELECT COUNT(*) FROM \"Klucz\"").at(0, 0).integer(), 1)
        << "committed at once, seen by another connection";
}

TEST_F(LibraryDatabase, AResultThatOutlivesItsDatabaseIsNoLongerValid) {
    auto database = openDatabase();
    Query query = database->openQuery("SELECT 1 UNION SELECT 2 ORDER BY 1");
    ASSERT_TRUE(query.isValid());
    ASSERT_TRUE(query.next());
    // The Database goes while the result still stands on its first row. The handle must notice
    // this by itself, because nothing tells its holder.
    database.reset();
    EXPECT_FALSE(query.isValid());
    EXPECT_FALSE(query.next());
    EXPECT_TRUE(query[1].IsNull());
    // Giving up the result must still work after its connection is gone, since a handle may be
    // released late.
    query.release();
}

TEST_F(LibraryDatabase, SqlDatesFollowTheGlobalDatabasesDialectUnlessAFormatIsSet) {
    const wxDateTime day(24, wxDateTime::Dec, 2026);
    auto database = openDatabase();
    // sqlDate and asSqlConst are given no Database and take the dialect from the global one, so
    // the checks below mean something only if this object holds that role.
    ASSERT_EQ(tavelon::ui::Database::get(), database.get());
    EXPECT_EQ(tavelon::ui::sqlDate(day), "20261224");
    // asSqlConst adds the quotes that make a literal; sqlDate gives the bare digits.
    EXPECT_EQ(tavelon::ui::asSqlConst(wxVariant(day), tavelon::ui::ftDate), "'20261224'");
    tavelon::ui::setSqlDateFormat("%m/%d/%Y");
    EXPECT_EQ(tavelon::ui::sqlDate(day), "12/24/2026");
    // The format is shared state, not part of a Database, so it has to be put back before the
    // literal is built again below and before other tests run. The checks above are EXPECT, which
    // do not end the test early and so cannot skip this call.
    tavelon::ui::setSqlDateFormat("");
    // The literal is one the server takes for that day.
    EXPECT_EQ(
        db().query("SELECT CAST(" +
                   std::string(
                       tavelon::ui::asSqlConst(wxVariant(day), tavelon::ui::ftDate).utf8_str()) +
                   " AS DATE)")
            .at(0, 0)
            .date(),
        (tavelon::odbc::Date{2026, 12, 24}));
}

} // namespace
