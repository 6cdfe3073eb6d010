#pragma once

// How a result asks for the cells of its columns, and how the cells it reads become the values
// the library hands out.

#include "platform/odbc/value.h"
#include "ui/core/field_type.h"

#include <wx/datetime.h>
#include <wx/longlong.h>
#include <wx/string.h>
#include <wx/variant.h>

#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace tavelon::odbc {
struct CellView;
} // namespace tavelon::odbc

namespace tavelon::ui {

namespace detail {

// How a result asks for the cells of a column of this type.
odbc::CellType cellTypeOf(FieldType type);

} // namespace detail

// The values of one result's cells, what it learns of one kept for the next. Every value is
// made afresh: wxVariant shares its data under a count that is not thread-safe, so a value
// handed out of the result's lock must share it with nothing. Used under that lock.
class CellValues {
public:
    // Null for SQL NULL; a date at its local midnight, a time of day today, binary data one
    // character per byte, text from UTF-8 (bytes that are not UTF-8 kept one per character).
    wxVariant value(const odbc::CellView& cell);

private:
    wxVariant textValue(std::string_view bytes);
    wxDateTime dateTime(const odbc::Timestamp& stamp);

    // The name of every value handed out: the toolkit's default name is made afresh from a
    // character pointer for each value.
    const wxString noName;
    // Each text value is decoded here first: the string keeps its storage from one value to the
    // next, and only the value's own copy is allocated.
    wxString decoded;
    // Local midnight of each date read so far: making a wxDateTime of a date asks the C library
    // for the time zone, which costs more than the rest of reading the cell.
    std::unordered_map<std::int64_t, wxLongLong> midnights;
};

} // namespace tavelon::ui
