/*
 * Chooses one of four server dialects from words in a driver description or DBMS name, then
 * answers requests for SQL fragments by branching on that choice. The constructor makes the choice
 * once; detect only gathers the two texts for it. The other methods build text without contacting
 * a server, so the result must be run on a connection of the same dialect. Expressions are pasted
 * in as given, so quoting them is up to the caller.
 */
#include "ui/core/sql_unifier.h"

#include "platform/odbc/connection.h"
#include "platform/odbc/odbc_error.h"
#include "platform/server_now.h"
#include "platform/sql_text.h"
#include "ui/core/wx_utf8.h"

#include <initializer_list>

namespace tavelon::ui {

namespace {

// The dialect a text names, or -1. Case-sensitive substring tests, first match wins.
int namedDialect(const wxString& text) {
    if (text.Contains("Firebird") || text.Contains("InterBase"))
        return SqlUnifier::Firebird;
    // The second word comes from the driver's library file name, so "/usr/lib/libodbcpsql.so" is
    // recognised although it does not name the server.
    if (text.Contains("PostgreSQL") || text.Contains("libodbcpsql"))
        return SqlUnifier::PostgreSql;
    if (text.Contains("Oracle"))
        return SqlUnifier::Oracle;
    // Any other server counts as MS SQL Server too; naming it spares asking the connection.
    if (text.Contains("SQL Server"))
        return SqlUnifier::MsSqlServer;
    // Dialect numbers start at 0, so callers can test for a negative result.
    return -1;
}

wxString number(int value) {
    return wxString::Format("%d", value);
}

} // namespace

// The DBMS name counts only when the description names no server; if neither does, the initial
// MsSqlServer stays. With "libfoo.so" and "PostgreSQL" the dialect becomes PostgreSql, while the
// "lib" in the description still makes useODBCCursors false.
SqlUnifier::SqlUnifier(const wxString& driverDescription, const wxString& dbmsName)
    : dialect_(MsSqlServer)
    , driverKnownByLibraryFile_(driverDescription.Contains("lib")) {
    int named = namedDialect(driverDescription);
    if (named < 0)
        named = namedDialect(dbmsName);
    if (named >= 0)
        dialect_ = static_cast<Dialect>(named);
}

SqlUnifier SqlUnifier::detect(const odbc::Connection& connection, const wxString& dataSource) {
    const wxString description =
        fromUtf8(connection.environment()->dataSourceDescription(dataSource.utf8_string()));
    wxString dbmsName;
    // The constructor would ignore the DBMS name if the description named a server, so the
    // connection is asked only when the answer counts.
    if (!namesKnownServer(description) && connection.connected()) {
        try {
            dbmsName = fromUtf8(connection.dbmsName());
        } catch (const odbc::Error&) {
            // Without a DBMS name the description alone decides.
        }
    }
    return SqlUnifier(description, dbmsName);
}

bool SqlUnifier::namesKnownServer(const wxString& text) {
    return namedDialect(text) >= 0;
}

wxString SqlUnifier::serverName() const {
    switch (dialect_) {
    case Firebird:
        return "FirebirdSQL";
    case Oracle:
        return "Oracle";
    case PostgreSql:
        return "PostgreSQL";
    // With no default label, a compiler can warn when a new Dialect has no case here; the return
    // after the switch covers this one.
    case MsSqlServer:
        break;
    }
    return "MS SQLServer";
}

wxString SqlUnifier::serverVersionQuery() const {
    switch (dialect_) {
    case Firebird:
        // Empty means there is no query to run, so the caller must test for it before executing.
        return wxString();
    case Oracle:
        return "SELECT * FROM v$version WHERE banner LIKE 'Oracle%'";
    case PostgreSql:
        return "SELECT CAST(version() AS VARCHAR)";
    case MsSqlServer:
        break;
    }
    return "SELECT @@version";
}

wxString SqlUnifier::stringType(int length) const {
    // A bare length can count bytes on Oracle, depending on its settings. With CHAR it counts
    // characters: a length of 20 gives "VARCHAR(20 CHAR)", which also holds 20 accented letters.
    if (dialect_ == Oracle)
        return "VARCHAR(" + number(length) + " CHAR)";
    return "VARCHAR(" + number(length) + ")";
}

// Only the two string types use size; the others ignore it.
wxString SqlUnifier::typeName(FieldType type, int size) const {
    switch (type) {
    case ftString:
    case ftFileName:
        return stringType(size);
    case ftShort:
        return "SMALLINT";
    case ftInteger:
    case ftAutoInc:
        return "INTEGER";
    case ftFloat:
        return "FLOAT";
    case ftCurrency:
        // Eleven digits in all, two of them decimals: the largest value is 999999999.99.
        return "NUMERIC(11,2)";
    case ftDate:
        return dateType();
    case ftTime:
        return "TIME";
    case ftText:
        return dialect_ == Firebird ? "BLOB SUB_TYPE TEXT" : "TEXT";
    case ftBlob:
        if (dialect_ == PostgreSql)
            return "BYTEA";
        return dialect_ == MsSqlServer ? "IMAGE" : "BLOB";
    case ftNone:
        break;
    }
    // This is no SQL type, so a statement built with it fails instead of creating a column of some
    // other type.
    return "<incorrect_type>";
}

wxString SqlUnifier::unlimitedTextType() const {
    switch (dialect_) {
    case Firebird:
        // Four bytes for each of 8191 characters make 32764, just within Firebird's limit of 32765
        // bytes for a VARCHAR.
        return "VARCHAR(8191)";
    case Oracle:
        return "CLOB";
    case PostgreSql:
        return "TEXT";
    case MsSqlServer:
        break;
    }
    return "VARCHAR(MAX)";
}

// Not a full inverse of typeName: ftFileName and ftAutoInc are never returned, because they are
// created with the same SQL types as ftString and ftInteger.
FieldType SqlUnifier::type(const wxString& sqlTypeName) const {
    const wxString name = sqlTypeName.Upper();
    auto is = [&](std::initializer_list<const char*> names) {
        for (const char* candidate : names)
            if (name == candidate)
                return true;
        return false;
    };
    // The PostgreSQL driver also reports standard types by the server's own names: CHAR(n) as
    // "bpchar" in its catalogue, SMALLINT as "int2", REAL as "float4", and, where it describes
    // a column from its catalogue, an INTEGER or BIGINT with a sequence default as "serial" or
    // "bigserial". They map as the standard names do, so that a column reads back with the type
    // it was created with.
    if (is({"CHAR", "NCHAR", "BPCHAR"}))
        return ftString;
    // Testing the start only also accepts "VARCHAR2" and names that carry a length, such as
    // "VARCHAR(20)".
    if (name.Left(7) == "VARCHAR")
        return ftString;
    if (name.Left(8) == "NVARCHAR" || name == "VARC")
        return ftString;
    if (name == dateType() || name == "DA")
        return ftDate;
    if (name == "TIME")
        return ftTime;
    if (is({"SMALLINT", "INT2"}))
        return ftShort;
    if (is({"INTEGER", "INT4", "INT8", "BIGINT", "SERIAL", "BIGSERIAL"}))
        return ftInteger;
    if (is({"FLOAT", "FLOAT8", "DOUBLE PRECISION", "REAL", "FLOAT4"}))
        return ftFloat;
    if (name.Left(7) == "NUMERIC" || name.Left(6) == "NUMBER" || name == "DECIMAL")
        return ftCurrency;
    if (is({"TEXT", "LONG VARCHAR", "BLOB SUB_TYPE TEXT"}))
        return ftText;
    if (is({"BYTEA", "LONG VARBINARY", "BLOB SUB_TYPE BLR"}))
        return ftBlob;
    return ftNone;
}

wxString SqlUnifier::dateType() const {
    return dialect_ == MsSqlServer ? "DATETIME" : "DATE";
}

wxString SqlUnifier::dateFormat() const {
    // The undivided year, month, day form is read the same way by MS SQL Server whatever its
    // language setting.
    return dialect_ == Firebird ? "%m/%d/%Y" : "%Y%m%d";
}

namespace {

platform::NowForm nowForm(int dialect) {
    return dialect == SqlUnifier::MsSqlServer  ? platform::NowForm::MsSqlServer
           : dialect == SqlUnifier::PostgreSql ? platform::NowForm::PostgreSql
                                               : platform::NowForm::Standard;
}

} // namespace

// The result is SQL text to place in a statement, not a date read here.
wxString SqlUnifier::currDate() const {
    return fromUtf8(platform::serverNow(nowForm(dialect_), platform::NowPart::Date));
}

wxString SqlUnifier::currTime() const {
    return fromUtf8(platform::serverNow(nowForm(dialect_), platform::NowPart::Time));
}

// Run the query inside an open transaction: with autocommit the locks would be gone once the
// statement is done.
wxString SqlUnifier::lockedRows(const wxString& quotedTable, const wxString& where) const {
    const platform::RowLockForm form =
        dialect_ == MsSqlServer ? platform::RowLockForm::UpdateLockHint
        : dialect_ == Firebird  ? platform::RowLockForm::ForUpdateWithLock
                                : platform::RowLockForm::ForUpdate;
    return fromUtf8(
        platform::lockedRowsQuery(form, quotedTable.utf8_string(), where.utf8_string()));
}

// The leading space lets it be appended directly: "SELECT 1" becomes "SELECT 1 FROM dual" on
// Oracle and stays as it is on PostgreSQL.
wxString SqlUnifier::noTable() const {
    switch (dialect_) {
    case Firebird:
        return " FROM rdb$database";
    case Oracle:
        return " FROM dual";
    case MsSqlServer:
    case PostgreSql:
        break;
    }
    return wxString();
}

wxString SqlUnifier::extractYear(const wxString& expression) const {
    if (dialect_ == MsSqlServer)
        return "YEAR(" + expression + ")";
    return "EXTRACT(YEAR FROM " + expression + ")";
}

wxString SqlUnifier::extractMonth(const wxString& expression) const {
    if (dialect_ == MsSqlServer)
        return "MONTH(" + expression + ")";
    return "EXTRACT(MONTH FROM " + expression + ")";
}

// On MS SQL Server + also adds numbers, so both expressions must already be strings there.
wxString SqlUnifier::mergeStrings(const wxString& first, const wxString& second) const {
    return first + (dialect_ == MsSqlServer ? " + " : " || ") + second;
}

// start counts from 1, as in SQL. The casts to VARCHAR allow an expression that is not a string,
// such as a number.
wxString SqlUnifier::subString(const wxString& expression, int start, int length) const {
    switch (dialect_) {
    case MsSqlServer:
        return "SUBSTRING(CAST(" + expression + " AS VARCHAR)," + number(start) + "," +
               number(length) + ")";
    case PostgreSql:
        return "SUBSTRING(CAST((" + expression + ") AS VARCHAR) FROM " + number(start) + " FOR " +
               number(length) + ")";
    case Firebird:
    case Oracle:
        break;
    }
    return "CAST((substring((" + expression + ") from " + number(start) + " for " + number(length) +
           ")) as " + stringType(length) + ")";
}

// column is the position in the select list, counted from 1, and must be that of the expression.
// For 2 and "YEAR(d)" PostgreSQL gets "2" and MS SQL Server "YEAR(d)".
wxString SqlUnifier::groupByCol(int column, const wxString& expression) const {
    if (dialect_ == Firebird || dialect_ == PostgreSql)
        return number(column);
    return expression;
}

// The 2 taken off stands for the outer quotes, which must be present: 'abc' has length 5 and is
// cast to VARCHAR(3). A doubled quote inside counts twice, so the type may be wider than the text
// but not narrower.
wxString SqlUnifier::constString(const wxString& quoted) const {
    if (dialect_ == Firebird || dialect_ == PostgreSql)
        return "CAST(" + quoted + " as " + stringType(static_cast<int>(quoted.length()) - 2) + ")";
    return quoted;
}

// Where the result is empty, an INSERT still fails on a taken key, and the caller must handle that
// error.
wxString SqlUnifier::skipDuplicateKey() const {
    // Without a conflict target, so that it also serves a table that has no unique key.
    return dialect_ == PostgreSql ? " ON CONFLICT DO NOTHING" : "";
}

wxString SqlUnifier::numberConst(double value, int decimals) const {
    return fromUtf8(platform::numberConstant(value, decimals,
                                             dialect_ == PostgreSql
                                                 ? platform::NonFiniteNumbers::QuotedWords
                                                 : platform::NonFiniteNumbers::Refused,
                                             serverName().utf8_string()));
}

} // namespace tavelon::ui
