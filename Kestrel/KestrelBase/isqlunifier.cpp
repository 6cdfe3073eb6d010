/*
 * Turns one server choice, made in the constructor from the driver description or the DBMS name,
 * into the SQL fragments that differ between MS SQL Server, PostgreSQL and Firebird. The other
 * methods read that choice and return text; nothing here runs a statement. Expressions and WHERE
 * clauses are pasted in as given, so the caller must quote the values in them, while table names
 * are quoted here. A new dialect needs a look at every conditional, because a fall-through branch
 * would already claim it.
 */
#include "isqlunifier.h"

#include "platform/server_now.h"
#include "platform/sql_text.h"

namespace tavelon::kestrel {

namespace {

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The tests are case-sensitive: only these spellings name a server.
int dialectNamedBy(std::string_view text) {
    if (contains(text, "Firebird") || contains(text, "InterBase"))
        return ISqlUnifier::Firebird;
    if (contains(text, "PostgreSQL") || contains(text, "libodbcpsql"))
        return ISqlUnifier::PostgreSql;
    // Negative because 0 is MsSqlServer and would count as a match.
    return -1;
}

} // namespace

ISqlUnifier::ISqlUnifier(std::string_view driverDescription, std::string_view dbmsName)
    : dialect_(MsSqlServer)
    , libraryStyle_(contains(driverDescription, "lib")) {
    // The description wins over the DBMS name: "libodbcpsql.so" gives PostgreSql at once and,
    // through its "lib", also sets the library-style flag, which turns useODBCCursors off.
    int named = dialectNamedBy(driverDescription);
    if (named < 0)
        named = dialectNamedBy(dbmsName);
    if (named >= 0)
        dialect_ = static_cast<std::uint8_t>(named);
}

bool ISqlUnifier::namesKnownServer(std::string_view text) {
    return dialectNamedBy(text) >= 0;
}

std::string ISqlUnifier::serverName() const {
    switch (dialect_) {
    case PostgreSql:
        return "PostgreSQL";
    case Firebird:
        return "FirebirdSQL";
    default:
        return "MS SQLServer";
    }
}

// Only ftString uses the length. ftAutoInc yields a plain INTEGER, without any numbering clause,
// and an unlisted type yields a placeholder that is no SQL type rather than an exception.
std::string ISqlUnifier::typeName(TFieldType type, int length) const {
    switch (type) {
    case ftString:
        return "VARCHAR(" + std::to_string(length) + ")";
    case ftSmallint:
        return "SMALLINT";
    case ftInteger:
    case ftAutoInc:
        return "INTEGER";
    case ftBoolean:
        return "BOOLEAN";
    case ftFloat:
        return "FLOAT";
    case ftCurrency:
        return "NUMERIC(11,2)";
    case ftDate:
        return dateType();
    case ftTime:
        return "TIME";
    default:
        return "<incorrect_type>";
    }
}

std::string ISqlUnifier::dateType() const {
    return dialect_ == MsSqlServer ? "DATETIME" : "DATE";
}

std::string ISqlUnifier::timestampType() const {
    return dialect_ == MsSqlServer ? "DATETIME" : "TIMESTAMP";
}

std::string ISqlUnifier::unlimitedTextType() const {
    switch (dialect_) {
    case PostgreSql:
        return "TEXT";
    case Firebird:
        // 8191 characters of four bytes take 32764 bytes, just within Firebird's 32765-byte limit
        // for a VARCHAR.
        return "VARCHAR(8191)";
    default:
        return "VARCHAR(MAX)";
    }
}

std::string ISqlUnifier::dateFormat() const {
    // MS SQL Server reads the form without separators the same way under any session date order;
    // Firebird takes slashes to mean month first.
    return dialect_ == Firebird ? "mm/dd/yyyy" : "yyyymmdd";
}

namespace {

platform::NowForm nowForm(int dialect) {
    return dialect == ISqlUnifier::MsSqlServer  ? platform::NowForm::MsSqlServer
           : dialect == ISqlUnifier::PostgreSql ? platform::NowForm::PostgreSql
                                                : platform::NowForm::Standard;
}

} // namespace

std::string ISqlUnifier::currDate() const {
    return platform::serverNow(nowForm(dialect_), platform::NowPart::Date);
}

std::string ISqlUnifier::currTime() const {
    return platform::serverNow(nowForm(dialect_), platform::NowPart::Time);
}

std::string ISqlUnifier::currTimestamp() const {
    return platform::serverNow(nowForm(dialect_), platform::NowPart::Timestamp);
}

std::string ISqlUnifier::lockTable(const std::string& table) const {
    const std::string name = platform::quoteIdentifier(table);
    switch (dialect_) {
    case PostgreSql:
        return "LOCK TABLE " + name + " IN EXCLUSIVE MODE";
    case MsSqlServer:
        // The hints hold an exclusive table lock to the end of the transaction.
        return "SELECT COUNT(*) FROM " + name + " WITH (TABLOCKX, HOLDLOCK)";
    default:
        // Firebird ends here, so callers must test for an empty string before running the result.
        return {};
    }
}

std::string ISqlUnifier::lockedRows(const std::string& table, const std::string& where) const {
    const platform::RowLockForm form =
        dialect_ == MsSqlServer ? platform::RowLockForm::UpdateLockHint
        : dialect_ == Firebird  ? platform::RowLockForm::ForUpdateWithLock
                                : platform::RowLockForm::ForUpdate;
    return platform::lockedRowsQuery(form, platform::quoteIdentifier(table), where);
}

std::string ISqlUnifier::skipDuplicateKey() const {
    // Without a conflict target, so that it also serves a table that has no unique key.
    return dialect_ == PostgreSql ? " ON CONFLICT DO NOTHING" : "";
}

std::string ISqlUnifier::noTable() const {
    // Firebird's SELECT requires a FROM, and rdb$database holds exactly one row, so the query
    // returns one row too.
    return dialect_ == Firebird ? " FROM rdb$database" : "";
}

std::string ISqlUnifier::extractYear(const std::string& expression) const {
    return dialect_ == MsSqlServer ? "YEAR(" + expression + ")"
                                   : "EXTRACT(YEAR FROM " + expression + ")";
}

std::string ISqlUnifier::extractMonth(const std::string& expression) const {
    return dialect_ == MsSqlServer ? "MONTH(" + expression + ")"
                                   : "EXTRACT(MONTH FROM " + expression + ")";
}

std::string ISqlUnifier::subString(const std::string& expression, int start, int length) const {
    const std::string s = std::to_string(start);
    const std::string n = std::to_string(length);
    if (dialect_ == MsSqlServer)
        return "SUBSTRING(CAST(" + expression + " AS VARCHAR)," + s + "," + n + ")";
    // For start 2 and length 3 the result is CAST((substring((x) from 2 for 3)) as varchar(3)), so
    // the column is typed no wider than the piece asked for.
    return "CAST((" + ("substring((" + expression + ") from " + s + " for " + n + ")") +
           ") as varchar(" + n + "))";
}

std::string ISqlUnifier::mergeStrings(const std::string& first, const std::string& second) const {
    // Both operands must be text already: on MS SQL Server + adds when they are numbers.
    return first + (dialect_ == MsSqlServer ? " + " : " || ") + second;
}

std::string ISqlUnifier::groupByCol(int column, const std::string& expression) const {
    // MS SQL Server accepts no column positions in GROUP BY, so the expression is repeated there;
    // elsewhere column 2 gives "2", which must match the place in the select list.
    return dialect_ == MsSqlServer ? expression : std::to_string(column);
}

std::string ISqlUnifier::constString(const std::string& quoted) const {
    if (dialect_ == MsSqlServer)
        return quoted;
    const std::size_t length = platform::characterCount(quoted);
    // The two enclosing quotes don't count: 'abc' has 5 characters and becomes varchar(3).
    // Characters are counted, not bytes, so accented letters don't widen the type.
    const long inner = static_cast<long>(length) - 2;
    return "CAST(" + quoted + " as varchar(" + std::to_string(inner) + "))";
}

// sqlNumber and sqlFloat end here once the global connection has a dialect, with decimals 2 and
// -1.
std::string ISqlUnifier::numberConst(double value, int decimals) const {
    return platform::numberConstant(value, decimals,
                                    dialect_ == PostgreSql ? platform::NonFiniteNumbers::QuotedWords
                                                           : platform::NonFiniteNumbers::Refused,
                                    serverName());
}

} // namespace tavelon::kestrel
