/*
 * Pins the exact SQL text that SqlUnifier produces for Firebird, MS SQL Server, Oracle and
 * PostgreSQL, without needing a database. The first test covers how a driver description and a
 * DBMS name select the dialect number 0 to 3. The table from dialects() then supplies one
 * description per dialect to the tests for fragments, type names and driver type names, and its
 * dialect number also indexes their four-column rows. The remaining tests cover duplicate keys,
 * character counting, non-finite numbers and arguments that must pass through unaltered.
 */
#include "ui/core/sql_unifier.h"

#include "platform/sql_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

using namespace tavelon::ui;

namespace {

// One constructor call and its outcome. byLibraryFile tells whether the description is taken for a
// driver's file path, which is a separate result from the dialect.
struct DetectionCase {
    const char* description;
    const char* dbmsName;
    int dialect;
    bool byLibraryFile;
};

TEST(SqlUnifier, DialectFromTheDriverDescriptionThenTheDbmsName) {
    const std::vector<DetectionCase> cases = {
        {"Firebird/InterBase(r) driver", "", SqlUnifier::Firebird, false},
        {"InterBase 6", "", 0, false},
        {"PostgreSQL Unicode", "", 3, false},
        {"PostgreSQL ANSI", "Oracle", 3, false}, // the description wins over the DBMS name
        {"libodbcpsql.so", "", 3, true},
        {"Oracle in OraClient19Home1", "", 2, false},
        {"ODBC Driver 18 for SQL Server", "PostgreSQL", 1, false},
        {"Firebird PostgreSQL Oracle", "", 0, false},    // Firebird wins over the others
        {"Oracle via PostgreSQL gateway", "", 3, false}, // PostgreSQL wins over Oracle
        {"", "", 1, false},                              // nothing known: MS SQL Server
        {"postgresql", "", 1, false},                    // case counts
        {"Some other driver", "", 1, false},
        // A driver given by its file path names no server: the DBMS name decides.
        {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so", "PostgreSQL", 3, true},
        {"/usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so", "", 1, true},
        {"/opt/firebird/lib/libOdbcFb.so", "Firebird", 0, true},
        {"/opt/oracle/instantclient/libsqora.so.19.1", "Oracle", 2, true},
        {"/opt/microsoft/msodbcsql18/lib64/libmsodbcsql-18.so", "Microsoft SQL Server", 1, true},
        {"", "PostgreSQL", 3, false}, // a data source not in the list
        {"", "InterBase", 0, false},
        {"", "MySQL", 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.description) + " / " + c.dbmsName);
        SqlUnifier unifier(c.description, c.dbmsName);
        // Dialect and file detection are independent: libodbcpsql.so gives 3 without a DBMS name
        // yet still counts as a library file, while psqlodbcw.so without one ends at the default
        // 1.
        EXPECT_EQ(unifier.dialect(), c.dialect);
        EXPECT_EQ(unifier.driverKnownByLibraryFile(), c.byLibraryFile);
        // ODBC cursors are on exactly when the driver is not known by its library file, whatever
        // the dialect.
        EXPECT_EQ(unifier.useODBCCursors(), !c.byLibraryFile);
    }
    // The DBMS name may be left out; with an empty description as well, the result is the MS SQL
    // Server default.
    EXPECT_EQ(SqlUnifier("").dialect(), SqlUnifier::MsSqlServer);
    // A static check on the description alone, so it can be asked before a unifier exists. It is
    // false for a path that names no server.
    EXPECT_TRUE(SqlUnifier::namesKnownServer("SQL Server"));
    EXPECT_FALSE(SqlUnifier::namesKnownServer("/usr/lib/odbc/psqlodbcw.so"));
}

// Every operation of one dialect, with the arguments of the calls below.
struct DialectCase {
    // Passed to the SqlUnifier constructor, so it has to be a text that detection maps to the
    // dialect given next.
    const char* description;
    int dialect;
    const char* serverName;
    const char* serverVersionQuery;
    const char* stringType; // stringType(20)
    const char* dateType;
    // A strftime-style pattern for date literals. Firebird alone puts the month first with
    // slashes; 15 March 2024 is 03/15/2024 there and 20240315 elsewhere.
    const char* dateFormat;
    const char* currDate;
    const char* currTime;
    // Appended to a SELECT that reads no table, hence the leading space. It is empty where the
    // server accepts a SELECT without FROM.
    const char* noTable;
    const char* extractYear;   // of "d"
    const char* extractMonth;  // of "d"
    const char* mergeStrings;  // of "a", "b"
    const char* subString;     // of "x", 2, 3
    // Firebird and PostgreSQL group by the column's position, the other two by the expression.
    // Callers therefore pass both and get back the one that fits.
    const char* groupByCol;    // of 2, "x"
    // The argument arrives already quoted. Firebird and PostgreSQL wrap it in a cast of matching
    // length, the other two return it unchanged.
    const char* constString;   // of "'abc'"
    // The length is that of the text between the outer quotes, with a doubled quote counted as
    // two: it''s gives 5 although the value has four characters. The cast is thus never too short
    // for the value.
    const char* constEmbedded; // of "'it''s'"
    const char* unlimitedText;
};

// Built once on first use and returned by reference to the three tests that loop over it. A new
// dialect needs a row here and a further column in their type tables.
const std::vector<DialectCase>& dialects() {
    static const std::vector<DialectCase> cases = {
        {"Firebird", 0, "FirebirdSQL", "", "VARCHAR(20)", "DATE", "%m/%d/%Y", "CURRENT_DATE",
         "CAST (CURRENT_TIME AS TIME)", " FROM rdb$database", "EXTRACT(YEAR FROM d)",
         "EXTRACT(MONTH FROM d)", "a || b", "CAST((substring((x) from 2 for 3)) as VARCHAR(3))",
         "2", "CAST('abc' as VARCHAR(3))", "CAST('it''s' as VARCHAR(5))", "VARCHAR(8191)"},
        {"SQL Server", 1, "MS SQLServer", "SELECT @@version", "VARCHAR(20)", "DATETIME", "%Y%m%d",
         "GETDATE()", "GETDATE()", "", "YEAR(d)", "MONTH(d)", "a + b",
         "SUBSTRING(CAST(x AS VARCHAR),2,3)", "x", "'abc'", "'it''s'", "VARCHAR(MAX)"},
        {"Oracle", 2, "Oracle", "SELECT * FROM v$version WHERE banner LIKE 'Oracle%'",
         "VARCHAR(20 CHAR)", "DATE", "%Y%m%d", "CURRENT_DATE", "CAST (CURRENT_TIME AS TIME)",
         " FROM dual", "EXTRACT(YEAR FROM d)", "EXTRACT(MONTH FROM d)", "a || b",
         "CAST((substring((x) from 2 for 3)) as VARCHAR(3 CHAR))", "x", "'abc'", "'it''s'", "CLOB"},
        {"PostgreSQL", 3, "PostgreSQL", "SELECT CAST(version() AS VARCHAR)", "VARCHAR(20)", "DATE",
         "%Y%m%d", "CAST (statement_timestamp() AS DATE)", "CAST (statement_timestamp() AS TIME)",
         "", "EXTRACT(YEAR FROM d)", "EXTRACT(MONTH FROM d)", "a || b",
         "SUBSTRING(CAST((x) AS VARCHAR) FROM 2 FOR 3)", "2", "CAST('abc' as VARCHAR(3))",
         "CAST('it''s' as VARCHAR(5))", "TEXT"},
    };
    return cases;
}

TEST(SqlUnifier, EveryFragmentOfEveryDialect) {
    for (const auto& c : dialects()) {
        SCOPED_TRACE(c.description);
        const SqlUnifier u(c.description);
        // Stops the test on a wrong dialect, since each comparison below would then fail for that
        // one reason.
        ASSERT_EQ(u.dialect(), c.dialect);
        EXPECT_EQ(u.serverName(), c.serverName);
        EXPECT_EQ(u.serverVersionQuery(), c.serverVersionQuery);
        EXPECT_EQ(u.stringType(20), c.stringType);
        EXPECT_EQ(u.dateType(), c.dateType);
        EXPECT_EQ(u.dateFormat(), c.dateFormat);
        EXPECT_EQ(u.currDate(), c.currDate);
        EXPECT_EQ(u.currTime(), c.currTime);
        EXPECT_EQ(u.noTable(), c.noTable);
        EXPECT_EQ(u.extractYear("d"), c.extractYear);
        EXPECT_EQ(u.extractMonth("d"), c.extractMonth);
        EXPECT_EQ(u.mergeStrings("a", "b"), c.mergeStrings);
        EXPECT_EQ(u.subString("x", 2, 3), c.subString);
        EXPECT_EQ(u.groupByCol(2, "x"), c.groupByCol);
        EXPECT_EQ(u.constString("'abc'"), c.constString);
        EXPECT_EQ(u.constString("'it''s'"), c.constEmbedded);
        EXPECT_EQ(u.unlimitedTextType(), c.unlimitedText);
    }
}

TEST(SqlUnifier, OnlyPostgreSqlSkipsADuplicateKeyInsideTheInsert) {
    // The clause starts with a space so that it can be put straight after an INSERT; the empty
    // string of the other dialects leaves the statement as it was.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"Firebird", ""},
        {"SQL Server", ""},
        {"Oracle", ""},
        {"PostgreSQL", " ON CONFLICT DO NOTHING"}};
    for (const auto& [description, clause] : cases)
        EXPECT_EQ(SqlUnifier(description).skipDuplicateKey(), clause) << description;
}

TEST(SqlUnifier, ConstStringCountsCharactersNotBytes) {
    // Four characters but seven bytes in UTF-8, so a byte count would show up as VARCHAR(7).
    const wxString quoted = wxString::FromUTF8("'Łódź'");
    EXPECT_EQ(SqlUnifier("PostgreSQL").constString(quoted),
              wxString::FromUTF8("CAST('Łódź' as VARCHAR(4))"));
    EXPECT_EQ(SqlUnifier("Oracle").constString(quoted), quoted);
}

// PostgreSQL stores floats that are no finite numbers and reads them as quoted words; the other
// servers store none, and such a value is refused rather than written as a bare word.
TEST(SqlUnifier, NumbersThatAreNotFiniteInEveryDialect) {
    struct Case {
        double value;
        // A negative count asks for no fixed number of decimals: 1234.5 becomes 1234.50 with 2 and
        // stays 1234.5 with -1.
        int decimals;
        const char* postgres; // the same in every dialect when the number is finite
    };
    // The sign is kept for infinity but dropped for NaN and for negative zero, which is written as
    // a plain 0.
    const Case cases[] = {
        {NAN, -1, "'NaN'"},
        {-NAN, 2, "'NaN'"},
        {INFINITY, -1, "'Infinity'"},
        {-INFINITY, 2, "'-Infinity'"},
        {1234.5, 2, "1234.50"},
        {1234.5, -1, "1234.5"},
        {-0.0, -1, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.postgres);
        EXPECT_EQ(SqlUnifier("PostgreSQL").numberConst(c.value, c.decimals), c.postgres);
        for (const char* other : {"Firebird", "SQL Server", "Oracle"}) {
            // Finite numbers look alike in all four dialects, so the PostgreSQL text serves as the
            // expectation for the others too.
            if (std::isfinite(c.value)) {
                EXPECT_EQ(SqlUnifier(other).numberConst(c.value, c.decimals), c.postgres);
                continue;
            }
            try {
                SqlUnifier(other).numberConst(c.value, c.decimals);
                // Reached only when nothing was thrown. An exception of another type is not caught
                // here and fails the test by itself.
                ADD_FAILURE() << other << " wrote it";
            } catch (const tavelon::platform::NumberNotWritable& e) {
                // The message must name the server that refused the value, for instance
                // FirebirdSQL, so the test ties it to serverName() and not to the driver
                // description.
                EXPECT_NE(std::string(e.what()).find(SqlUnifier(other).serverName().utf8_string()),
                          std::string::npos)
                    << e.what();
            }
        }
    }
}

TEST(SqlUnifier, FragmentsKeepTheirArguments) {
    const SqlUnifier pg("PostgreSQL");
    // Quoted identifiers with spaces, and operands that are themselves concatenations, go into the
    // fragment verbatim. PostgreSQL's subString adds parentheses around its argument before
    // casting it; mergeStrings adds none.
    EXPECT_EQ(pg.subString("\"Symbol GUS\"", 1, 1),
              "SUBSTRING(CAST((\"Symbol GUS\") AS VARCHAR) FROM 1 FOR 1)");
    EXPECT_EQ(pg.groupByCol(12, "\"Wydzial\""), "12");
    EXPECT_EQ(pg.mergeStrings("\"a\" || \"b\"", "'c'"), "\"a\" || \"b\" || 'c'");
    const SqlUnifier ms("SQL Server");
    EXPECT_EQ(ms.groupByCol(12, "\"Wydzial\""), "\"Wydzial\"");
    EXPECT_EQ(ms.stringType(255), "VARCHAR(255)");
    EXPECT_EQ(SqlUnifier("Oracle").stringType(1), "VARCHAR(1 CHAR)");
}

TEST(SqlUnifier, TypeNameOfEveryFieldTypeInEveryDialect) {
    // Columns: Firebird, MS SQL Server, Oracle, PostgreSQL; size 30.
    struct Row {
        int type;
        // Indexed by the dialect number, so the column order must stay 0 Firebird, 1 MS SQL
        // Server, 2 Oracle, 3 PostgreSQL.
        const char* names[4];
    };
    // The size shows only in types 1 and 2; NUMERIC(11,2) stays the same whatever size is passed.
    // Type 0 and the numbers outside 1 to 11 give a marker text instead of an exception.
    const std::vector<Row> rows = {
        {0, {"<incorrect_type>", "<incorrect_type>", "<incorrect_type>", "<incorrect_type>"}},
        {1, {"VARCHAR(30)", "VARCHAR(30)", "VARCHAR(30 CHAR)", "VARCHAR(30)"}},
        {2, {"VARCHAR(30)", "VARCHAR(30)", "VARCHAR(30 CHAR)", "VARCHAR(30)"}},
        {3, {"SMALLINT", "SMALLINT", "SMALLINT", "SMALLINT"}},
        {4, {"INTEGER", "INTEGER", "INTEGER", "INTEGER"}},
        {5, {"FLOAT", "FLOAT", "FLOAT", "FLOAT"}},
        {6, {"NUMERIC(11,2)", "NUMERIC(11,2)", "NUMERIC(11,2)", "NUMERIC(11,2)"}},
        {7, {"DATE", "DATETIME", "DATE", "DATE"}},
        {8, {"TIME", "TIME", "TIME", "TIME"}},
        {9, {"INTEGER", "INTEGER", "INTEGER", "INTEGER"}},
        {10, {"BLOB SUB_TYPE TEXT", "TEXT", "TEXT", "TEXT"}},
        {11, {"BLOB", "IMAGE", "BLOB", "BYTEA"}},
        {12, {"<incorrect_type>", "<incorrect_type>", "<incorrect_type>", "<incorrect_type>"}},
        {-1, {"<incorrect_type>", "<incorrect_type>", "<incorrect_type>", "<incorrect_type>"}},
    };
    for (const auto& d : dialects()) {
        const SqlUnifier u(d.description);
        for (const auto& row : rows) {
            SCOPED_TRACE(std::string(d.description) + " type " + std::to_string(row.type));
            EXPECT_EQ(u.typeName(static_cast<FieldType>(row.type), 30), row.names[d.dialect]);
        }
    }
}

TEST(SqlUnifier, TypeOfDriverTypeNames) {
    // Columns: Firebird, MS SQL Server, Oracle, PostgreSQL.
    struct Row {
        const char* name;
        int types[4];
    };
    // Case is ignored, but lengths matter: VARC is read as a string and VAR is not, and DA is a
    // date in all dialects while DATE is none for MS SQL Server, which takes DATETIME instead. A
    // size in brackets is accepted after numeric but not after DECIMAL. Unrecognised names, the
    // empty one included, give 0.
    const std::vector<Row> rows = {
        {"CHAR", {1, 1, 1, 1}},
        {"nchar", {1, 1, 1, 1}},
        {"varchar", {1, 1, 1, 1}},
        {"varchar2", {1, 1, 1, 1}},
        {"VARCHAR(40)", {1, 1, 1, 1}},
        {"nvarchar", {1, 1, 1, 1}},
        {"NVARCHAR2", {1, 1, 1, 1}},
        {"VARC", {1, 1, 1, 1}},
        {"VAR", {0, 0, 0, 0}},
        {"NVARCHA", {0, 0, 0, 0}},
        {"CHARACTER", {0, 0, 0, 0}},
        {"date", {7, 0, 7, 7}},
        {"DATETIME", {0, 7, 0, 0}},
        {"datetime", {0, 7, 0, 0}},
        {"DA", {7, 7, 7, 7}},
        {"D", {0, 0, 0, 0}},
        {"timestamp", {0, 0, 0, 0}},
        {"time", {8, 8, 8, 8}},
        {"smallint", {3, 3, 3, 3}},
        {"INTEGER", {4, 4, 4, 4}},
        {"int4", {4, 4, 4, 4}},
        {"int8", {4, 4, 4, 4}},
        {"BIGINT", {4, 4, 4, 4}},
        {"int", {0, 0, 0, 0}},
        {"float", {5, 5, 5, 5}},
        {"float8", {5, 5, 5, 5}},
        {"double precision", {5, 5, 5, 5}},
        {"REAL", {5, 5, 5, 5}},
        {"numeric", {6, 6, 6, 6}},
        {"numeric(11,2)", {6, 6, 6, 6}},
        {"NUMBER", {6, 6, 6, 6}},
        {"number(10)", {6, 6, 6, 6}},
        {"NUMBE", {0, 0, 0, 0}},
        {"DECIMAL", {6, 6, 6, 6}},
        {"DECIMAL(5,2)", {0, 0, 0, 0}},
        {"text", {10, 10, 10, 10}},
        {"LONG VARCHAR", {10, 10, 10, 10}},
        {"BLOB SUB_TYPE TEXT", {10, 10, 10, 10}},
        {"bytea", {11, 11, 11, 11}},
        {"long varbinary", {11, 11, 11, 11}},
        {"BLOB SUB_TYPE BLR", {11, 11, 11, 11}},
        {"BLOB", {0, 0, 0, 0}},
        {"IMAGE", {0, 0, 0, 0}},
        {"bool", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        // The PostgreSQL driver's own names for the standard types.
        {"bpchar", {1, 1, 1, 1}},
        {"int2", {3, 3, 3, 3}},
        {"float4", {5, 5, 5, 5}},
        {"serial", {4, 4, 4, 4}},
        {"bigserial", {4, 4, 4, 4}},
    };
    for (const auto& d : dialects()) {
        const SqlUnifier u(d.description);
        for (const auto& row : rows) {
            // The trace joins dialect and type name, because up to four checks share one row and
            // the failure text alone would not tell them apart.
            SCOPED_TRACE(std::string(d.description) + " " + row.name);
            EXPECT_EQ(u.type(row.name), row.types[d.dialect]);
        }
    }
}

} // namespace
