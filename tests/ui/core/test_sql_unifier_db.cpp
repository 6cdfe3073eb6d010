/*
 * Runs SqlUnifier against a live PostgreSQL data source to confirm that the server and its ODBC
 * driver agree with the generated text. The fixture supplies the connection, and each test detects
 * the dialect through it. One test creates a table with a column per type and reads the type names
 * back, another executes the fragments and checks their values. The last one writes a temporary
 * odbc.ini whose driver is a file path, so that detection has to rely on the DBMS name.
 */
#include "ui/core/sql_unifier.h"

#include "tavelon/test/database_fixture.h"
#include "tavelon/test/environment_variable.h"

#include <gtest/gtest.h>
#include <wx/datetime.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace tavelon::ui;
using tavelon::test::DatabaseTest;
namespace odbc = tavelon::odbc;

namespace {

class SqlUnifierOnServer : public DatabaseTest {
protected:
    // Detects afresh from the fixture's connection and the data source name, so the tests take the
    // same route as the file-path case below, not a hand-written description.
    SqlUnifier unifier() { return SqlUnifier::detect(db(), "TAVELON"); }

    // The value of an expression, as text.
    std::string text(const wxString& expression) {
        // Casting to text lets dates, numbers and strings be compared in one way. The inner
        // parentheses keep an expression such as a || b whole under the cast.
        const wxString sql = "SELECT CAST((" + expression + ") AS VARCHAR)";
        return db().query(sql.utf8_string()).at(0, 0).text();
    }
};

TEST_F(SqlUnifierOnServer, TheDataSourceIsPostgreSQL) {
    const SqlUnifier u = unifier();
    EXPECT_EQ(u.dialect(), SqlUnifier::PostgreSql);
    EXPECT_FALSE(u.driverKnownByLibraryFile()) << "the source names its driver, not a file";
    EXPECT_EQ(u.serverName(), "PostgreSQL");
    const auto version = db().query(u.serverVersionQuery().utf8_string());
    // rfind with start position 0 can match only at the beginning, so this is a starts-with test.
    // It ties the test to major version 15.
    EXPECT_EQ(version.at(0, 0).text().rfind("PostgreSQL 15.", 0), 0u) << version.at(0, 0).text();
}

// What the driver reports for a column, in its catalogue and in a result set, and the field
// type that gives.
struct ColumnCase {
    // The type as written in CREATE TABLE. The driver may report it under two names: CHAR(4) is
    // bpchar in the catalogue and char in a result, and both must map to the same field type.
    std::string definition;
    std::string catalogueName;
    std::string resultName;
    FieldType type;
};

TEST_F(SqlUnifierOnServer, DriverTypeNamesMapToFieldTypes) {
    const SqlUnifier u = unifier();
    // Every type the library creates columns with reads back as the type it was made for
    // (a file name is a string, an automatic number an integer)...
    std::vector<ColumnCase> cases = {
        {u.typeName(ftString, 20).utf8_string(), "varchar", "varchar", ftString},
        {u.typeName(ftFileName, 20).utf8_string(), "varchar", "varchar", ftString},
        {u.typeName(ftShort, 20).utf8_string(), "int2", "int2", ftShort},
        {u.typeName(ftInteger, 20).utf8_string(), "int4", "int4", ftInteger},
        {u.typeName(ftFloat, 20).utf8_string(), "float8", "float8", ftFloat},
        {u.typeName(ftCurrency, 20).utf8_string(), "numeric", "numeric", ftCurrency},
        {u.typeName(ftDate, 20).utf8_string(), "date", "date", ftDate},
        {u.typeName(ftTime, 20).utf8_string(), "time", "time", ftTime},
        {u.typeName(ftAutoInc, 20).utf8_string(), "int4", "int4", ftInteger},
        {u.typeName(ftText, 20).utf8_string(), "text", "text", ftText},
        {u.typeName(ftBlob, 20).utf8_string(), "bytea", "bytea", ftBlob},
        // ...and so do the other column types a table may have.
        {"CHAR(4)", "bpchar", "char", ftString},
        {"REAL", "float4", "float4", ftFloat},
        {"DOUBLE PRECISION", "float8", "float8", ftFloat},
        {"BIGINT", "int8", "int8", ftInteger},
        // A result names a column by its stored type, a sequence default or not.
        {"SERIAL", "int4", "int4", ftInteger},
        {"BIGSERIAL", "int8", "int8", ftInteger},
        {"NUMERIC(5,2)", "numeric", "numeric", ftCurrency},
        // The library has no time-stamp or boolean type.
        {"TIMESTAMP", "timestamp", "timestamp without time zone", ftNone},
        {"BOOLEAN", "bool", "bool", ftNone},
    };
    // Most definitions come from the unifier itself, so one is checked against a literal before
    // the table is built from them.
    ASSERT_EQ(cases[0].definition, "VARCHAR(20)");

    // Columns are called c0, c1 and so on, in the order of the cases. The quotes keep the capital
    // in Typy, which PostgreSQL would otherwise fold to lower case, and the catalogue lookup needs
    // the same spelling.
    std::string ddl = "CREATE TABLE \"Typy\" (";
    for (std::size_t i = 0; i < cases.size(); ++i)
        ddl += (i ? ", \"c" : "\"c") + std::to_string(i) + "\" " + cases[i].definition;
    db().execute(ddl + ")");

    const auto columns = db().columns("Typy");
    // The loop below indexes both lists by case number, so unequal sizes have to end the test
    // first.
    ASSERT_EQ(columns.size(), cases.size());
    // The table has no rows; the query is run just for its column descriptions.
    const auto result = db().query("SELECT * FROM \"Typy\"");
    ASSERT_EQ(result.columnCount(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].definition);
        EXPECT_EQ(columns[i].typeName, cases[i].catalogueName);
        EXPECT_EQ(result.columns()[i].typeName, cases[i].resultName);
        EXPECT_EQ(u.type(wxString::FromUTF8(columns[i].typeName)), cases[i].type);
        EXPECT_EQ(u.type(wxString::FromUTF8(result.columns()[i].typeName)), cases[i].type);
    }
}

TEST_F(SqlUnifierOnServer, FragmentsRunOnTheServer) {
    const SqlUnifier u = unifier();

    const auto today = db().query(("SELECT " + u.currDate() + u.noTable()).utf8_string());
    // Both dates come from the server, so the clock and time zone of the test machine do not
    // matter.
    EXPECT_EQ(today.at(0, 0).date(), db().query("SELECT CURRENT_DATE").at(0, 0).date());
    const auto now = db().query(("SELECT " + u.currTime() + u.noTable()).utf8_string());
    // Shows that the cast yields a time without a zone; PostgreSQL's own CURRENT_TIME would carry
    // one.
    EXPECT_EQ(now.columns()[0].typeName, "time");

    // A date literal in the dialect's format reads back as that day.
    const wxString date = "'" + wxDateTime(15, wxDateTime::Mar, 2024).Format(u.dateFormat()) + "'";
    EXPECT_EQ(date, "'20240315'");
    EXPECT_EQ(text("CAST(" + date + " AS " + u.dateType() + ")"), "2024-03-15");
    EXPECT_EQ(text(u.extractYear("CAST(" + date + " AS DATE)")), "2024");
    EXPECT_EQ(text(u.extractMonth("CAST(" + date + " AS DATE)")), "3");

    EXPECT_EQ(text(u.mergeStrings("'ab'", "'cd'")), "abcd");
    // Positions count from 1: three characters from the second are b, c and d.
    EXPECT_EQ(text(u.subString("'abcdef'", 2, 3)), "bcd");
    EXPECT_EQ(text(u.subString("12345", 2, 3)), "234") << "numbers are cast to text first";

    const auto constant = db().query(("SELECT " + u.constString("'it''s'")).utf8_string());
    EXPECT_EQ(constant.at(0, 0).text(), "it's");
    // The cast in constString makes the column a varchar. A column reported as text would map to
    // ftText instead.
    EXPECT_EQ(u.type(wxString::FromUTF8(constant.columns()[0].typeName)), ftString);

    db().execute("CREATE TABLE \"Grupy\" (\"g\" VARCHAR(5), \"v\" INTEGER)");
    db().execute("INSERT INTO \"Grupy\" VALUES ('a', 1), ('b', 2), ('a', 3)");
    // groupByCol gives the position here, so the statement ends in GROUP BY 1 ORDER BY 1. Group a
    // sums 1 + 3 = 4 and b is 2, in that order.
    const auto grouped = db().query(("SELECT \"g\", SUM(\"v\") FROM \"Grupy\" GROUP BY " +
                                     u.groupByCol(1, "\"g\"") + " ORDER BY 1")
                                        .utf8_string());
    ASSERT_EQ(grouped.rowCount(), 2u);
    EXPECT_EQ(grouped.at(0, 1).integer(), 4);
    EXPECT_EQ(grouped.at(1, 1).integer(), 2);
}

// The value of "key = value" in an ini file's section.
std::string iniValue(const std::filesystem::path& file, const std::string& section,
                     const std::string& key) {
    // A file that cannot be opened yields no lines, so the result is the same empty string as for
    // a missing section or key.
    std::ifstream in(file);
    std::string line, current;
    while (std::getline(in, line)) {
        if (!line.empty() && line.front() == '[') {
            // Takes the text between the brackets: in [ODBC] the closing one is at index 5, so 4
            // characters from index 1 are kept.
            current = line.substr(1, line.find(']') - 1);
            continue;
        }
        const auto eq = line.find('=');
        if (current != section || eq == std::string::npos)
            continue;
        // Strips blanks and tabs at both ends. For a text of nothing else the first erase already
        // clears it, and the second then works from position 0.
        auto trim = [](std::string s) {
            s.erase(0, s.find_first_not_of(" \t"));
            s.erase(s.find_last_not_of(" \t") + 1);
            return s;
        };
        // The first match in the section wins, and names are compared with case. Only the first =
        // splits the line, so a value may contain more of them.
        if (trim(line.substr(0, eq)) == key)
            return trim(line.substr(eq + 1));
    }
    return {};
}

TEST_F(SqlUnifierOnServer, DriverGivenByFilePathFallsBackToTheDbmsName) {
    const char* sysIni = std::getenv("ODBCSYSINI");
    const char* userIni = std::getenv("ODBCINI");
    // Ends the test before either pointer is used to build a path, which must not be done with
    // null.
    ASSERT_TRUE(sysIni && userIni) << "the test script points ODBCSYSINI and ODBCINI at its files";
    const std::string driverFile =
        iniValue(std::filesystem::path(sysIni) / "odbcinst.ini", "PostgreSQL Unicode", "Driver");
    ASSERT_FALSE(driverFile.empty());

    // A second data source naming its driver by file path, as a hand-written odbc.ini may.
    const auto folder =
        std::filesystem::temp_directory_path() / ("tavelon-dsn-" + std::to_string(::getpid()));
    // The process id in the folder's name keeps test processes running at the same time from
    // sharing a file.
    std::filesystem::create_directories(folder);
    const auto ini = folder / "odbc.ini";
    {
        // The enclosing block closes the stream, so the file is complete on disk before the driver
        // manager reads it.
        std::ofstream out(ini);
        out << "[TAVELON_BY_FILE]\nDriver = " << driverFile << "\n";
        // Server, port and user are copied from the regular source, and the database is the
        // fixture's, so the new entry differs in how it names the driver.
        for (const char* key : {"Servername", "Port", "Username"})
            out << key << " = " << iniValue(userIni, "TAVELON", key) << "\n";
        out << "Database = " << databaseName() << "\n";
    }
    {
        // Set before the ODBC environment is created so that the lookup sees the new file. The
        // block ends the connection, the environment and this object, in that order, before the
        // folder is removed.
        const tavelon::test::EnvironmentVariable env("ODBCINI", ini.string());
        auto environment = odbc::Environment::create();
        EXPECT_EQ(environment->dataSourceDescription("TAVELON_BY_FILE"), driverFile);
        odbc::Connection connection(environment);
        connection.connect("DSN=TAVELON_BY_FILE");
        const SqlUnifier u = SqlUnifier::detect(connection, "TAVELON_BY_FILE");
        EXPECT_EQ(u.dialect(), SqlUnifier::PostgreSql);
        EXPECT_TRUE(u.driverKnownByLibraryFile());
        // The contrast to the detection above: with the same path but no DBMS name the dialect
        // falls to the default, so the PostgreSQL result came from the connection.
        EXPECT_EQ(SqlUnifier(wxString::FromUTF8(driverFile)).dialect(), SqlUnifier::MsSqlServer)
            << "the description alone names no server";
    }
    std::filesystem::remove_all(folder);
}

} // namespace
