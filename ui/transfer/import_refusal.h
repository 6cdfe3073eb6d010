#pragma once

// A row the import cannot write, told as one sentence a user can act on: which row, which
// column, what is wrong with the value, with the server's own words kept below it.

#include "ui/core/field_type.h"

#include <wx/string.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tavelon::ui {

// What the sentences need of a column of the imported table.
struct RefusalColumn {
    wxString name;
    FieldType type = ftNone;
    // The server's type with its modifier ("numeric(15,2)"); empty when not known.
    std::string serverType;
    // Characters a text column holds; -1 without a known limit.
    int length = -1;
    bool notNull = false;
};

// A row's values as the import sent them: UTF-8 text, escapes undone; none for SQL null.
using RefusedRow = std::vector<std::optional<std::string>>;

// The constraint of a table that a row broke.
struct BrokenConstraint {
    // Positions in the table's columns; empty when not known.
    std::vector<std::size_t> columns;
    // The table a foreign key refers to.
    wxString referencedTable;
};

// What only the server can tell about a refused row.
class RefusalFacts {
public:
    virtual ~RefusalFacts() = default;
    // The SQLSTATE the server gives for the text cast to the column's type; empty when the
    // column's type takes it.
    virtual std::string castState(std::size_t column, const std::string& text) = 0;
    // The unique key ('u') or foreign key ('f') of the table that the server's message names,
    // else the table's only one of that kind; no columns when neither is found.
    virtual BrokenConstraint constraint(char kind, const std::string& serverText) = 0;
};

// The sentence for a row the server refused with the SQLSTATE, naming the row (from 1) and,
// where the values and the facts show it, the column and what is wrong: a text longer than the
// column holds (22001), no value where one is required (23502), a key already present (23505),
// not a number, date or time (22P02, 22007, 22008), a number out of range (22003), a reference
// to a row that does not exist (23503). serverText is the server's message, which may name the
// constraint. A control character of a value (a carriage return, an escape) is shown as "\xHH".
wxString refusalSentence(long row, const std::vector<RefusalColumn>& columns,
                         const RefusedRow& values, const std::string& sqlState,
                         const std::string& serverText, RefusalFacts& facts);

// The sentence for a field the import itself cannot read as its column's type; control
// characters as in refusalSentence.
wxString unreadableValueSentence(long row, const RefusalColumn& column, const std::string& text);

// A sentence with the server's own words below it, under "Details:"; their line breaks stay,
// any other control character is shown as "\xHH".
wxString withDetails(const wxString& sentence, const wxString& serverText);

// The server's words on one line, as the debug log takes them: line breaks as " | ", other
// control characters as "\xHH".
wxString oneLine(const wxString& text);

} // namespace tavelon::ui
