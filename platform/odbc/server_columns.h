#pragma once

// The columns of a table as PostgreSQL holds them, read from its catalogue: the type with its
// modifier, as rows written in sets must be cast so that every character and digit arrives.

#include <string>
#include <string_view>
#include <vector>

namespace tavelon::odbc {

class Connection;

struct ServerColumn {
    std::string name;
    // The catalogue's number of the column (keys and references list these).
    int number = 0;
    // As the server writes it, modifier included: "character(5)", "numeric(15,2)", "integer[]".
    std::string type;
    // The type a value is cast to before the column takes it: the same without the modifier
    // ("bpchar", "character varying", "numeric", "integer[]"), so that a text too long for the
    // column is refused by the column instead of cut short by the cast.
    std::string valueType;
    bool array = false;
    // The characters a character(n) or character varying(n) column holds; -1 without a limit.
    int length = -1;
    bool notNull = false;
};

// The table's columns in the order of SELECT *; table is the name as a FROM clause takes it
// (a quoted identifier, with its schema when it has one). Throws Error when the server does
// not know the table or a type name is not one (isTypeName).
std::vector<ServerColumn> postgresColumns(Connection& connection, const std::string& table);

// A type name as the catalogue writes one, and nothing that could end or change the statement
// it is written into: words and double-quoted names (a quote inside one doubled), separated by
// blanks or a schema's dot, an optional modifier of whole numbers in parentheses, and array
// brackets at the end.
bool isTypeName(std::string_view type);

} // namespace tavelon::odbc
