#pragma once

#include "ui/core/field_type.h"

#include <wx/string.h>

#include <cstdint>

namespace tavelon::odbc {
class Connection;
}

namespace tavelon::ui {

// The SQL dialect of one connection: the fragments of SQL that differ between the servers the
// library adapts to. Immutable once made, so any thread may read it.
class SqlUnifier {
public:
    // The dialect numbers are part of the interface: callers compare with them.
    enum Dialect : std::int32_t {
        Firebird = 0, // also InterBase
        MsSqlServer = 1,
        Oracle = 2,
        PostgreSql = 3,
    };

    // Picks the dialect from the data source's driver description. Where that names no known
    // server (a driver given by its file path, an unknown data source), the server's own DBMS
    // name decides; with neither, the server is taken as MS SQL Server.
    explicit SqlUnifier(const wxString& driverDescription, const wxString& dbmsName = wxString());

    // The dialect of an open connection to the data source: its description from the driver
    // manager's list, with the connection's DBMS name as the fallback.
    static SqlUnifier detect(const odbc::Connection& connection, const wxString& dataSource);

    // Whether the text names a server this class knows.
    static bool namesKnownServer(const wxString& text);

    int dialect() const { return dialect_; }
    // True when the driver description names the driver by its library file ("lib…").
    bool driverKnownByLibraryFile() const { return driverKnownByLibraryFile_; }
    bool useODBCCursors() const { return !driverKnownByLibraryFile_; }

    wxString serverName() const;
    // A SELECT whose first cell is the server's version text; empty when the dialect has none.
    wxString serverVersionQuery() const;
    wxString stringType(int length) const;
    wxString typeName(FieldType type, int size) const;
    // Text without a length limit that CAST accepts: VARCHAR(MAX) on MS SQL Server, TEXT on
    // PostgreSQL, CLOB on Oracle and on Firebird the longest VARCHAR that four-byte UTF-8
    // characters allow.
    wxString unlimitedTextType() const;
    // The field type of a type name as the driver reports it; ftNone when unknown.
    FieldType type(const wxString& sqlTypeName) const;
    wxString dateType() const;
    // In wxDateTime::Format notation.
    wxString dateFormat() const;
    // The server's date and time of day when the statement that asks began: never the start
    // of its transaction, which an operation opens before its dialog.
    wxString currDate() const;
    wxString currTime() const;
    // To append to a SELECT without a table.
    wxString noTable() const;
    wxString extractYear(const wxString& expression) const;
    wxString extractMonth(const wxString& expression) const;
    wxString mergeStrings(const wxString& first, const wxString& second) const;
    wxString subString(const wxString& expression, int start, int length) const;
    wxString groupByCol(int column, const wxString& expression) const;
    // A constant already quoted as an SQL literal, usable as a typed column of a select list.
    wxString constString(const wxString& quoted) const;
    // Appended to an INSERT: a row whose key is taken already is left out (the statement
    // touches no row) instead of failing the statement. "" where the server has no such clause.
    wxString skipDuplicateKey() const;
    // "SELECT * FROM" the table (a quoted name) with the WHERE clause given, locking the rows
    // it reads against other writers until the transaction ends.
    wxString lockedRows(const wxString& quotedTable, const wxString& where) const;

    // The number as an SQL constant, with that many decimals or, when decimals is negative,
    // every digit it has. One that is not finite is written in PostgreSQL's quoted form; other
    // servers store no such values, and platform::NumberNotWritable is thrown.
    wxString numberConst(double value, int decimals) const;

private:
    Dialect dialect_;
    bool driverKnownByLibraryFile_;
};

} // namespace tavelon::ui
