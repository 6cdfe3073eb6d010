/*
 * Checks how a server dialect is chosen from a driver description and a DBMS name, and which SQL
 * text each dialect then yields. Detection comes first because the output tests rely on it: they
 * build one ISqlUnifier per dialect from a description and run each table row through all three.
 * Expected texts stand in the order MS SQL Server, PostgreSQL, Firebird, so array positions and
 * dialects have to agree.
 */
#include "Kestrel/KestrelBase/isqlunifier.h"
#include "platform/sql_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using namespace tavelon::kestrel;

namespace {

// The description is looked at first and the DBMS name counts only when the description names no
// server. When neither does, the result is MsSqlServer, so that dialect also stands for "not
// recognised".
TEST(ISqlUnifierDetection, FromDescriptionThenServerName) {
    struct Case {
        const char* description;
        const char* dbms;
        ISqlUnifier::Dialect dialect;
        // True for the rows giving a library name or an absolute path. A slash within the text is
        // not enough, as "Firebird/InterBase(r) driver" shows, and the DBMS name has no influence.
        bool libraryStyle;
    };
    // Where a text names both servers, Firebird wins whichever comes first: "Firebird over
    // PostgreSQL" and "PostgreSQL and InterBase" both give Firebird.
    const Case cases[] = {
        {"PostgreSQL Unicode", "", ISqlUnifier::PostgreSql, false},
        {"PostgreSQL ANSI", "", ISqlUnifier::PostgreSql, false},
        {"libodbcpsql", "", ISqlUnifier::PostgreSql, true},
        {"/usr/lib/libodbcpsql.so", "", ISqlUnifier::PostgreSql, true},
        {"Firebird/InterBase(r) driver", "", ISqlUnifier::Firebird, false},
        {"InterBase 6 ODBC", "", ISqlUnifier::Firebird, false},
        {"Firebird over PostgreSQL", "", ISqlUnifier::Firebird, false},
        {"PostgreSQL and InterBase", "", ISqlUnifier::Firebird, false},
        {"SQL Server", "", ISqlUnifier::MsSqlServer, false},
        {"", "", ISqlUnifier::MsSqlServer, false},
        // Other letter cases name no server.
        {"postgresql unicode", "", ISqlUnifier::MsSqlServer, false},
        {"FIREBIRD", "", ISqlUnifier::MsSqlServer, false},
        {"Interbase", "", ISqlUnifier::MsSqlServer, false},
        // A driver given by its file path: the server's DBMS name decides.
        {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so", "", ISqlUnifier::MsSqlServer, true},
        {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so", "PostgreSQL", ISqlUnifier::PostgreSql,
         true},
        {"/opt/fb/lib/libOdbcFb.so", "Firebird 3.0", ISqlUnifier::Firebird, true},
        {"/opt/ib/lib/iscdrv.so", "InterBase", ISqlUnifier::Firebird, true},
        {"/opt/x/lib/driver.so", "postgresql", ISqlUnifier::MsSqlServer, true},
        {"/opt/x/lib/driver.so", "Microsoft SQL Server", ISqlUnifier::MsSqlServer, true},
        {"", "PostgreSQL", ISqlUnifier::PostgreSql, false},
        // A description that names a server wins over the server's name.
        {"PostgreSQL Unicode", "Firebird", ISqlUnifier::PostgreSql, false},
        {"Firebird", "PostgreSQL", ISqlUnifier::Firebird, false},
    };
    for (const Case& c : cases) {
        // Both texts go into the trace because several rows share a description and differ only in
        // the DBMS name.
        SCOPED_TRACE(std::string("description '") + c.description + "', DBMS '" + c.dbms + "'");
        const ISqlUnifier unifier(c.description, c.dbms);
        EXPECT_EQ(unifier.dialect(), c.dialect);
        EXPECT_EQ(unifier.libraryStyleDriver(), c.libraryStyle);
        // ODBC cursors are the exact opposite of the library style, whatever the dialect.
        EXPECT_EQ(unifier.useODBCCursors(), !c.libraryStyle);
    }
}

TEST(ISqlUnifierDetection, KnownServerNames) {
    EXPECT_TRUE(ISqlUnifier::namesKnownServer("PostgreSQL Unicode"));
    EXPECT_TRUE(ISqlUnifier::namesKnownServer("libodbcpsql"));
    EXPECT_TRUE(ISqlUnifier::namesKnownServer("InterBase"));
    // The path contains "psql" but neither a known server name nor "libodbcpsql", which is why
    // such a driver needs the DBMS name to be recognised.
    EXPECT_FALSE(ISqlUnifier::namesKnownServer("/usr/lib/odbc/psqlodbcw.so"));
    EXPECT_FALSE(ISqlUnifier::namesKnownServer(""));
    // Not a known name, although the dialect comes out as MsSqlServer: that one is reached by
    // default and not by a match.
    EXPECT_FALSE(ISqlUnifier::namesKnownServer("SQL Server"));
}

TEST(ISqlUnifierDetection, HoldsTwoOneByteFields) {
    // Fails when a field is added or widened, or when a virtual function brings in a table
    // pointer.
    EXPECT_EQ(sizeof(ISqlUnifier), 2u);
}

// One row per operation and its three outputs: MS SQL Server, PostgreSQL, Firebird.
TEST(ISqlUnifierOutput, EveryOperationInEveryDialect) {
    // The positions are the column numbers of the expected texts, and swapping two would compare
    // one server's SQL with another's. The assertions below stop the test if detection gives a
    // different order.
    const ISqlUnifier dialects[] = {ISqlUnifier(""), ISqlUnifier("PostgreSQL Unicode"),
                                    ISqlUnifier("Firebird")};
    ASSERT_EQ(dialects[0].dialect(), ISqlUnifier::MsSqlServer);
    ASSERT_EQ(dialects[1].dialect(), ISqlUnifier::PostgreSql);
    ASSERT_EQ(dialects[2].dialect(), ISqlUnifier::Firebird);

    struct Case {
        const char* operation;
        // A plain function pointer, so the rows use lambdas without captures; everything an
        // operation needs is written in its row.
        std::string (*run)(const ISqlUnifier&);
        const char* expected[3];
    };
    // Some results are fragments to append and so begin with a space, as in " FROM rdb$database"
    // and " ON CONFLICT DO NOTHING"; an empty text means the dialect adds nothing. constString's
    // length leaves out the two outer quotes: 'abc' gives 3. In the Polish row, Łódź is 4, the
    // space 1, each doubled quote 2 and A 1, together 10; counting UTF-8 bytes would give 13.
    const Case cases[] = {
        {"serverName",
         [](const ISqlUnifier& u) { return u.serverName(); },
         {"MS SQLServer", "PostgreSQL", "FirebirdSQL"}},
        {"dateType",
         [](const ISqlUnifier& u) { return u.dateType(); },
         {"DATETIME", "DATE", "DATE"}},
        {"timestampType",
         [](const ISqlUnifier& u) { return u.timestampType(); },
         {"DATETIME", "TIMESTAMP", "TIMESTAMP"}},
        {"unlimitedTextType",
         [](const ISqlUnifier& u) { return u.unlimitedTextType(); },
         {"VARCHAR(MAX)", "TEXT", "VARCHAR(8191)"}},
        {"dateFormat",
         [](const ISqlUnifier& u) { return u.dateFormat(); },
         {"yyyymmdd", "yyyymmdd", "mm/dd/yyyy"}},
        {"currDate",
         [](const ISqlUnifier& u) { return u.currDate(); },
         {"GETDATE()", "CAST (statement_timestamp() AS DATE)", "CURRENT_DATE"}},
        {"currTime",
         [](const ISqlUnifier& u) { return u.currTime(); },
         {"GETDATE()", "CAST (statement_timestamp() AS TIME)", "CAST (CURRENT_TIME AS TIME)"}},
        {"currTimestamp",
         [](const ISqlUnifier& u) { return u.currTimestamp(); },
         {"GETDATE()", "CAST (statement_timestamp() AS TIMESTAMP)", "CURRENT_TIMESTAMP"}},
        {"noTable",
         [](const ISqlUnifier& u) { return u.noTable(); },
         {"", "", " FROM rdb$database"}},
        {"extractYear",
         [](const ISqlUnifier& u) { return u.extractYear("\"Data Danych\""); },
         {"YEAR(\"Data Danych\")", "EXTRACT(YEAR FROM \"Data Danych\")",
          "EXTRACT(YEAR FROM \"Data Danych\")"}},
        {"extractMonth",
         [](const ISqlUnifier& u) { return u.extractMonth("d"); },
         {"MONTH(d)", "EXTRACT(MONTH FROM d)", "EXTRACT(MONTH FROM d)"}},
        {"subString",
         [](const ISqlUnifier& u) { return u.subString("x", 1, 4); },
         {"SUBSTRING(CAST(x AS VARCHAR),1,4)", "CAST((substring((x) from 1 for 4)) as varchar(4))",
          "CAST((substring((x) from 1 for 4)) as varchar(4))"}},
        {"subString later",
         [](const ISqlUnifier& u) { return u.subString("\"Symbol GUS\"", 12, 30); },
         {"SUBSTRING(CAST(\"Symbol GUS\" AS VARCHAR),12,30)",
          "CAST((substring((\"Symbol GUS\") from 12 for 30)) as varchar(30))",
          "CAST((substring((\"Symbol GUS\") from 12 for 30)) as varchar(30))"}},
        {"mergeStrings",
         [](const ISqlUnifier& u) { return u.mergeStrings("a", "'-'"); },
         {"a + '-'", "a || '-'", "a || '-'"}},
        {"groupByCol", [](const ISqlUnifier& u) { return u.groupByCol(3, "x"); }, {"x", "3", "3"}},
        {"constString",
         [](const ISqlUnifier& u) { return u.constString("'abc'"); },
         {"'abc'", "CAST('abc' as varchar(3))", "CAST('abc' as varchar(3))"}},
        {"constString empty",
         [](const ISqlUnifier& u) { return u.constString("''"); },
         {"''", "CAST('' as varchar(0))", "CAST('' as varchar(0))"}},
        // Held to the end of the transaction; Firebird has no statement for it.
        {"lockTable",
         [](const ISqlUnifier& u) { return u.lockTable("Tab\"ela"); },
         {"SELECT COUNT(*) FROM \"Tab\"\"ela\" WITH (TABLOCKX, HOLDLOCK)",
          "LOCK TABLE \"Tab\"\"ela\" IN EXCLUSIVE MODE", ""}},
        // Only PostgreSQL can leave out a row whose key is taken instead of failing.
        {"skipDuplicateKey",
         [](const ISqlUnifier& u) { return u.skipDuplicateKey(); },
         {"", " ON CONFLICT DO NOTHING", ""}},
        // Length in characters, a doubled quote counted as written.
        {"constString Polish",
         [](const ISqlUnifier& u) { return u.constString("'Łódź ''A'''"); },
         {"'Łódź ''A'''", "CAST('Łódź ''A''' as varchar(10))",
          "CAST('Łódź ''A''' as varchar(10))"}},
    };
    for (const Case& c : cases) {
        for (int d = 0; d < 3; ++d) {
            // Names the operation and the column, since up to three checks come from the same row.
            SCOPED_TRACE(std::string(c.operation) + " in dialect " + std::to_string(d));
            EXPECT_EQ(c.run(dialects[d]), c.expected[d]);
        }
    }
}

// PostgreSQL stores floats that are no finite numbers and reads them as quoted words; the other
// servers store none, and such a value is refused rather than written as a bare word.
TEST(ISqlUnifierOutput, NumbersThatAreNotFiniteInEveryDialect) {
    struct Case {
        double value;
        // With 2 the number is written with two places, 20.0 as "20.00". With -1 no count is
        // fixed, and 1234567.891 keeps all its digits instead of being rounded to six.
        int decimals;
        const char* postgres; // the same in every dialect when the number is finite
    };
    const Case cases[] = {
        {NAN, -1, "'NaN'"},           {NAN, 2, "'NaN'"},
        {INFINITY, -1, "'Infinity'"}, {-INFINITY, 2, "'-Infinity'"},
        {20.0, 2, "20.00"},           {1234567.891, -1, "1234567.891"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.postgres);
        EXPECT_EQ(ISqlUnifier("PostgreSQL Unicode").numberConst(c.value, c.decimals), c.postgres);
        // The second text names no known server, so it stands for the default MS SQL Server
        // dialect.
        for (const char* other : {"Firebird", "SQL Server"}) {
            const ISqlUnifier dialect(other);
            // A finite number must read the same everywhere. For NaN and the infinities the call
            // has to throw, so that no invalid SQL text is returned.
            if (std::isfinite(c.value))
                EXPECT_EQ(dialect.numberConst(c.value, c.decimals), c.postgres) << other;
            else
                EXPECT_THROW(dialect.numberConst(c.value, c.decimals),
                             tavelon::platform::NumberNotWritable)
                    << other;
        }
    }
}

TEST(ISqlUnifierOutput, TypeNamesOfEveryFieldType) {
    const ISqlUnifier dialects[] = {ISqlUnifier(""), ISqlUnifier("PostgreSQL Unicode"),
                                    ISqlUnifier("Firebird")};
    struct Case {
        // Kept as int so that bare numbers such as 0 and 200 can stand beside the named types; the
        // cast happens at the call.
        int type;
        int length;
        const char* expected[3];
    };
    // The length shows up for ftString alone, and there even 0 is written as given. The other rows
    // pass 40 to show that it is ignored, as with ftCurrency, which stays NUMERIC(11,2). A type
    // without an SQL name yields the marker text and no exception. ftDateTime is one of these,
    // although ftDate becomes DATETIME on MS SQL Server.
    const Case cases[] = {
        {0, 10, {"<incorrect_type>", "<incorrect_type>", "<incorrect_type>"}},
        {ftString, 40, {"VARCHAR(40)", "VARCHAR(40)", "VARCHAR(40)"}},
        {ftString, 0, {"VARCHAR(0)", "VARCHAR(0)", "VARCHAR(0)"}},
        {ftSmallint, 40, {"SMALLINT", "SMALLINT", "SMALLINT"}},
        {ftInteger, 40, {"INTEGER", "INTEGER", "INTEGER"}},
        {ftWord, 40, {"<incorrect_type>", "<incorrect_type>", "<incorrect_type>"}},
        {ftBoolean, 40, {"BOOLEAN", "BOOLEAN", "BOOLEAN"}},
        {ftFloat, 40, {"FLOAT", "FLOAT", "FLOAT"}},
        {ftCurrency, 40, {"NUMERIC(11,2)", "NUMERIC(11,2)", "NUMERIC(11,2)"}},
        {ftBCD, 40, {"<incorrect_type>", "<incorrect_type>", "<incorrect_type>"}},
        {ftDate, 40, {"DATETIME", "DATE", "DATE"}},
        {ftTime, 40, {"TIME", "TIME", "TIME"}},
        {ftDateTime, 40, {"<incorrect_type>", "<incorrect_type>", "<incorrect_type>"}},
        {ftAutoInc, 40, {"INTEGER", "INTEGER", "INTEGER"}},
        {ftBlob, 40, {"<incorrect_type>", "<incorrect_type>", "<incorrect_type>"}},
        {ftMemo, 40, {"<incorrect_type>", "<incorrect_type>", "<incorrect_type>"}},
        {200, 40, {"<incorrect_type>", "<incorrect_type>", "<incorrect_type>"}},
    };
    for (const Case& c : cases) {
        for (int d = 0; d < 3; ++d) {
            // The type is shown as a number because the table holds no names for its rows.
            SCOPED_TRACE("type " + std::to_string(c.type) + " in dialect " + std::to_string(d));
            EXPECT_EQ(dialects[d].typeName(static_cast<TFieldType>(c.type), c.length),
                      c.expected[d]);
        }
    }
}

} // namespace
