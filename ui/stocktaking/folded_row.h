#pragma once

// A row's fields as few texts: on PostgreSQL the server joins them with a separator byte, so
// that the driver converts one or two values per row instead of one per field (its cost is per
// value). Each field is written as the driver hands that column's value over as text; a column
// of a type not known to be written alike is not folded.

#include <wx/string.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::odbc {
struct ServerColumn;
}

namespace tavelon::ui {

// After every field of a folded cell: a control character no field is expected to hold. A cell
// where one does holds more of them than it has fields, and unfoldCell refuses it.
inline constexpr char foldSeparator = '\x1f';

// How the driver writes the two boolean values as text (its settings decide), read from it.
struct DriverBooleans {
    std::string trueText;
    std::string falseText;
};

// One field of a folded row: the SQL of its text, NULL as empty, and the most characters that
// text can have (-1 without a bound).
struct FoldedField {
    wxString sql;
    int bound = -1;
};

// The field of the expression's value as the driver's text, for a column of the server's type;
// none for a type not known to be written alike. A value the driver writes otherwise (a date or
// timestamp outside the years 1 to 9999) gives an extra separator, so that its row is refused
// and read cell by cell.
std::optional<FoldedField> foldedField(const wxString& expression, const odbc::ServerColumn& column,
                                       const DriverBooleans& booleans);
// A field holding a whole number of any type (a place).
FoldedField foldedPlace(const wxString& expression);
// The empty field (a field the table does not have).
FoldedField emptyField();

// Consecutive fields of a row folded into one cell of the result.
struct FoldedCell {
    wxString sql;
    std::size_t fields = 0;
};

// The fields in order as few cells, each holding as many fields as keep its text within the
// characters the reader holds in place (so that no cell is read as a long value); a field
// without a bound goes into a cell of its own.
std::vector<FoldedCell> foldedCells(const std::vector<FoldedField>& fields);

// The fields of a folded cell, in place, added to out; false when the cell holds another
// number of them (a field holding the separator, a value marked as written otherwise, or a
// text cut short).
bool unfoldCell(std::string_view cell, std::size_t fields, std::vector<std::string_view>& out);

} // namespace tavelon::ui
