#pragma once

// A row's fields as one text: on PostgreSQL the server joins them with a separator byte, so
// that the driver converts one value per row instead of one per field (its cost is per value).
// Each field is written as the driver hands that column's value over as text; a column of a
// type not known to be written alike is not folded.

#include <wx/string.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::ui {

// Between the fields of a folded row: a control character no field is expected to hold. A row
// where one does holds more of them than it has fields, and unfoldRow refuses it.
inline constexpr char foldSeparator = '\x1f';

// How the driver writes the two boolean values as text (its settings decide), read from it.
struct DriverBooleans {
    std::string trueText;
    std::string falseText;
};

// The SQL of one field of a folded row: the expression's value as the driver's text, NULL as
// empty, for a column of the server type (the catalogue's name without modifier: "integer",
// "character varying", "timestamp without time zone"); none for a type not known to be
// written alike. A value the driver writes otherwise (a date or timestamp outside the years 1
// to 9999) gives an extra separator, so that its row is refused and read cell by cell.
std::optional<wxString> foldedField(const wxString& expression, std::string_view serverType,
                                    const DriverBooleans& booleans);

// The SQL of a field holding a whole number of any type (a place), as foldedField gives it.
wxString foldedPlace(const wxString& expression);
// The SQL of one text holding the fields (foldedField's) in order, a separator between them.
wxString foldedRow(const std::vector<wxString>& fields);

// The fields of a folded row, in place, into out; false when the row holds another number of
// them (a field holding the separator, or a value marked as written otherwise).
bool unfoldRow(std::string_view row, std::size_t fields, std::vector<std::string_view>& out);

} // namespace tavelon::ui
