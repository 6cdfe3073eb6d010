/*
 * Reads the columns of a PostgreSQL table from the server's catalogue and takes them only if their
 * type names pass a small scanner. The scanner's helpers share a position passed by reference:
 * name and modifier each move it past what they accept, and isTypeName chains them until the text
 * is used up. One refused type name ends the whole read with an Error, so a caller never gets part
 * of the columns.
 */
#include "platform/odbc/server_columns.h"

#include "platform/odbc/connection.h"

namespace tavelon::odbc {

namespace {

bool wordStart(char c) {
    // Bytes from 0x80 up, as in UTF-8 letters beyond ASCII, count as letters. The cast is needed
    // because a signed char would make them negative.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

bool wordPart(char c) {
    return wordStart(c) || (c >= '0' && c <= '9') || c == '$';
}

bool digit(char c) {
    return c >= '0' && c <= '9';
}

// A word or a double-quoted name at at; false when there is none.
bool name(std::string_view text, std::size_t& at) {
    if (at < text.size() && text[at] == '"') {
        ++at;
        std::size_t characters = 0;
        while (at < text.size()) {
            if (text[at] == '\0')
                return false;
            if (text[at] == '"') {
                // Two quotes in a row stand for one quote inside the name and do not end it.
                if (at + 1 < text.size() && text[at + 1] == '"') {
                    at += 2;
                    ++characters;
                    continue;
                }
                ++at;
                // An empty quoted name is refused; only zero or not matters in the count.
                return characters > 0;
            }
            ++at;
            ++characters;
        }
        return false;
    }
    if (at >= text.size() || !wordStart(text[at]))
        return false;
    while (at < text.size() && wordPart(text[at]))
        ++at;
    return true;
}

// "(n)" or "(n,m)" at at, when there is one; false when one is begun and not well formed.
bool modifier(std::string_view text, std::size_t& at) {
    if (at >= text.size() || text[at] != '(')
        return true;
    ++at;
    while (true) {
        const std::size_t start = at;
        while (at < text.size() && digit(text[at]))
            ++at;
        // Digits must stand before each comma and the closing bracket, so "()" and "(10,)" are
        // refused, as is a text that ends inside the brackets.
        if (at == start || at >= text.size())
            return false;
        if (text[at] == ')') {
            ++at;
            return true;
        }
        if (text[at] != ',')
            return false;
        ++at;
        if (at < text.size() && text[at] == ' ')
            ++at;
    }
}

} // namespace

// "character varying(20)[]" passes as a word, a space, a word with its modifier and an array mark.
// An empty text fails at the first name.
bool isTypeName(std::string_view type) {
    std::size_t at = 0;
    while (true) {
        if (!name(type, at) || !modifier(type, at))
            return false;
        if (at == type.size())
            return true;
        if (type[at] == '[') {
            // Takes any number of "[]" pairs, after which nothing may follow.
            while (at + 1 < type.size() && type[at] == '[' && type[at + 1] == ']')
                at += 2;
            return at == type.size();
        }
        if (type[at] != ' ' && type[at] != '.')
            return false;
        // The loop now demands another name, so a space at the end or two in a row are refused.
        ++at;
    }
}

// The cast to regclass folds an unquoted name to lower case and follows the search path; for a
// table that does not exist the server raises an error.
std::vector<ServerColumn> postgresColumns(Connection& connection, const std::string& table) {
    // The table's name goes as a parameter, read by the server as a FROM clause reads it.
    const std::string sql =
        "SELECT a.attname, pg_catalog.format_type(a.atttypid, a.atttypmod), "
        "pg_catalog.format_type(a.atttypid, -1), t.typcategory = 'A', "
        "CASE WHEN a.atttypid IN ('pg_catalog.bpchar'::pg_catalog.regtype, "
        "'pg_catalog.varchar'::pg_catalog.regtype) AND a.atttypmod >= 4 "
        "THEN a.atttypmod - 4 ELSE -1 END, a.attnotnull, a.attnum "
        "FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_type t ON t.oid = a.atttypid "
        "WHERE a.attrelid = CAST(CAST(? AS text) AS pg_catalog.regclass) AND a.attnum > 0 "
        "AND NOT a.attisdropped ORDER BY a.attnum";
    // A table's columns are few: read whole, one round trip.
    const ResultSet rows = connection.queryWhole(sql, {Value(table)});
    std::vector<ServerColumn> columns;
    for (std::size_t r = 0; r < rows.rowCount(); ++r) {
        ServerColumn column;
        column.name = rows.at(r, 0).toString();
        column.type = rows.at(r, 1).toString();
        column.valueType = rows.at(r, 2).toString();
        // A boolean is taken as true when it reads "1" or "t".
        column.array = rows.at(r, 3).toString() == "1" || rows.at(r, 3).toString() == "t";
        // The query takes 4 off the stored modifier, so varchar(20), stored as 24, gives 20; -1
        // means no length.
        column.length = static_cast<int>(std::stol(rows.at(r, 4).toString()));
        column.notNull = rows.at(r, 5).toString() == "1" || rows.at(r, 5).toString() == "t";
        // Dropped columns are skipped but keep their numbers, so these can have gaps.
        column.number = static_cast<int>(std::stol(rows.at(r, 6).toString()));
        for (const std::string* text : {&column.type, &column.valueType})
            if (!isTypeName(*text))
                throw Error("42704", 0,
                            "the catalogue names the type of column " + column.name +
                                " in a form not taken: " + *text);
        columns.push_back(std::move(column));
    }
    return columns;
}

} // namespace tavelon::odbc
