/*
 * Decides which C type a column's cells are read as, then turns each cell read into a wxVariant.
 * The column's field type picks the request in cellTypeOf, but value() goes by the type the cell
 * itself reports, which is how NULL comes through. Dates and timestamps share dateTime and its
 * cache of midnights, and text passes through one reused buffer, so a CellValues object changes
 * with use and needs its caller's lock.
 */
#include "ui/core/cell_values.h"

#include "platform/odbc/cursor.h"
#include "ui/core/binary_string.h"
#include "ui/core/wx_utf8.h"

namespace tavelon::ui {

odbc::CellType detail::cellTypeOf(FieldType type) {
    switch (type) {
    case ftShort:
    case ftInteger:
        return odbc::CellType::Integer;
    case ftFloat:
    case ftCurrency:
        // Always double precision: a single-precision read turns 1234567.89 into 1234567.875.
        return odbc::CellType::Double;
    // Asked for as a timestamp, so that a time of day stored with the date is not lost.
    case ftDate:
        return odbc::CellType::Timestamp;
    case ftTime:
        return odbc::CellType::Time;
    case ftBlob:
        return odbc::CellType::Binary;
    case ftNone:
    case ftString:
    case ftFileName:
    case ftText:
    case ftAutoInc:
        break;
    }
    return odbc::CellType::Text;
}

wxDateTime CellValues::dateTime(const odbc::Timestamp& stamp) {
    const odbc::Date& d = stamp.date;
    const odbc::Time& t = stamp.time;
    const auto day = static_cast<wxDateTime::wxDateTime_t>(d.day);
    // The toolkit counts months from 0: March arrives as 3 and becomes 2.
    const auto month = static_cast<wxDateTime::Month>(d.month - 1);
    // Only midnights are cached, as they repeat across rows. Fractions of a second are not carried
    // over.
    if (t.hour != 0 || t.minute != 0 || t.second != 0)
        return wxDateTime(day, month, d.year, static_cast<wxDateTime::wxDateTime_t>(t.hour),
                          static_cast<wxDateTime::wxDateTime_t>(t.minute),
                          static_cast<wxDateTime::wxDateTime_t>(t.second), 0);
    // The decimal digits of the date form a unique key: 15 March 2024 gives 20240315.
    const std::int64_t key = std::int64_t{d.year} * 10000 + d.month * 100 + d.day;
    // One lookup both finds and reserves the entry; a new one holds no usable time until the next
    // statement fills it.
    auto [midnight, made] = midnights.try_emplace(key);
    if (made)
        midnight->second = wxDateTime(day, month, d.year, 0, 0, 0, 0).GetValue();
    return wxDateTime(midnight->second);
}

wxVariant CellValues::textValue(std::string_view bytes) {
    assignUtf8(decoded, bytes);
    // Nothing is dropped over its encoding: bytes that are not UTF-8 are kept one per character.
    if (decoded.empty() && !bytes.empty())
        decoded = binaryString(bytes);
    return wxVariant(decoded, noName);
}

wxVariant CellValues::value(const odbc::CellView& cell) {
    switch (cell.type) {
    case odbc::CellType::Null:
        return wxVariant();
    case odbc::CellType::Integer:
        // A long holds 64 bits here: BIGINT values fit whole.
        return wxVariant(static_cast<long>(cell.integer), noName);
    case odbc::CellType::Double:
        return wxVariant(cell.real, noName);
    case odbc::CellType::Date:
        // The empty time part sends a plain date through the midnight cache.
        return wxVariant(dateTime(odbc::Timestamp{cell.date, {}, 0}), noName);
    case odbc::CellType::Timestamp:
        return wxVariant(dateTime(cell.timestamp), noName);
    case odbc::CellType::Time:
        // Today at that time of day.
        return wxVariant(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(cell.time.hour),
                                    static_cast<wxDateTime::wxDateTime_t>(cell.time.minute),
                                    static_cast<wxDateTime::wxDateTime_t>(cell.time.second)),
                         noName);
    case odbc::CellType::Binary:
        return wxVariant(binaryString(cell.text), noName);
    // Decimals stay text, which keeps their digits from being rounded to a double.
    case odbc::CellType::Decimal:
    case odbc::CellType::Text:
        return textValue(cell.text);
    }
    return wxVariant();
}

} // namespace tavelon::ui
