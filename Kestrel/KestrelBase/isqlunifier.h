#pragma once

// The SQL dialect of the main program's connection: the pieces of SQL that differ between the
// servers it works with.

#include "Kestrel/KestrelBase/fieldtype.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tavelon::kestrel {

class ISqlUnifier {
public:
    // The numbers are stored and compared by callers.
    enum Dialect : std::uint8_t {
        MsSqlServer = 0,
        PostgreSql = 1,
        Firebird = 2, // also InterBase
    };

    // From the driver description of the data source (empty when it is not listed). When the
    // description names no known server (a driver given by its file path), the server's DBMS
    // name decides, when known; otherwise the server is taken as MS SQL Server. The
    // library-style flag comes from the description alone.
    explicit ISqlUnifier(std::string_view driverDescription, std::string_view dbmsName = {});

    // Whether a description or DBMS name names a server this class tells apart.
    static bool namesKnownServer(std::string_view text);

    Dialect dialect() const { return static_cast<Dialect>(dialect_); }
    // The driver is known by its library file name ("lib" in the description).
    bool libraryStyleDriver() const { return libraryStyle_; }

    bool useODBCCursors() const { return !libraryStyle_; }
    std::string serverName() const;
    std::string typeName(TFieldType type, int length) const;
    std::string dateType() const;
    // A date with its time of day: DATETIME on MS SQL Server, TIMESTAMP on the others.
    std::string timestampType() const;
    // Text without a length limit that CAST accepts: VARCHAR(MAX) on MS SQL Server, TEXT on
    // PostgreSQL, and on Firebird the longest VARCHAR that four-byte UTF-8 characters allow.
    std::string unlimitedTextType() const;
    // In the class library's date-format letters.
    std::string dateFormat() const;
    // The server's date, time of day, and both, when the statement that asks began: never the
    // start of its transaction, which an operation opens before its dialog.
    std::string currDate() const;
    std::string currTime() const;
    std::string currTimestamp() const;
    // Appended to a SELECT without a table.
    std::string noTable() const;
    std::string extractYear(const std::string& expression) const;
    std::string extractMonth(const std::string& expression) const;
    std::string subString(const std::string& expression, int start, int length) const;
    std::string mergeStrings(const std::string& first, const std::string& second) const;
    // Column counted from 1 in the select list.
    std::string groupByCol(int column, const std::string& expression) const;
    // A constant already quoted as an SQL literal.
    std::string constString(const std::string& quoted) const;
    // The number as an SQL constant, with that many decimals or, when decimals is negative,
    // every digit it has. One that is not finite is written in PostgreSQL's quoted form; other
    // servers store no such values, and platform::NumberNotWritable is thrown.
    std::string numberConst(double value, int decimals) const;
    // A statement that, run inside a transaction, keeps every other writer of the table
    // waiting until that transaction ends, while readers go on; "" when the server has none
    // (Firebird reserves tables only when a transaction starts).
    std::string lockTable(const std::string& table) const;
    // "SELECT * FROM" the table with the WHERE clause given, locking the rows it reads against
    // other writers until the transaction ends.
    std::string lockedRows(const std::string& table, const std::string& where) const;
    // Appended to an INSERT: a row whose key is taken already is left out (the statement
    // touches no row) instead of failing the statement; "" where the server has no such clause.
    std::string skipDuplicateKey() const;

private:
    std::uint8_t dialect_;
    bool libraryStyle_;
};

} // namespace tavelon::kestrel
