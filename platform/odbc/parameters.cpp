/*
 * Turns rows of typed values into column-wise ODBC parameter arrays and binds them to a statement.
 * For each parameter, one pass over the rows settles the type, the longest value and a decimal's
 * digits, and from these come the SQL type, the declared size and the element width. A second pass
 * copies the values in, and only then does the driver get the buffer's address. That address lies
 * in the object's own columns, so the object has to outlive the run of the statement.
 */
#include "platform/odbc/parameters.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace tavelon::odbc::detail {

namespace {

// Digits before and after the point of a decimal text, for the parameter's precision.
void decimalShape(const std::string& text, SQLULEN& precision, SQLSMALLINT& scale) {
    SQLULEN digits = 0;
    SQLSMALLINT after = 0;
    bool point = false;
    for (char c : text) {
        if (c == '.' || c == ',') {
            point = true;
        } else if (c >= '0' && c <= '9') {
            ++digits;
            if (point)
                ++after;
        }
    }
    // Both are running maxima over the rows: "12.50" asks for 4 digits with 2 after the point. A
    // text without digits still counts as 1.
    precision = std::max(precision, digits > 0 ? digits : SQLULEN{1});
    scale = std::max(scale, after);
}

// Only the types of varying length are measured; the others give 0, as their width comes from the
// C type.
std::size_t byteLength(const Value& value) {
    switch (value.type()) {
    case CellType::Decimal:
        return value.decimal().text.size();
    case CellType::Text:
        return value.text().size();
    case CellType::Binary:
        return value.bytes().size();
    default:
        return 0;
    }
}

// The row counts from 0 within all the rows handed to bind, not within the batch; the parameter
// counts from 1, as ODBC numbers it.
std::string where(std::size_t row, std::size_t parameter) {
    return "parameter row " + std::to_string(row) + ", parameter " + std::to_string(parameter + 1);
}

} // namespace

void ParameterBuffers::bind(SQLHSTMT stmt, std::span<const std::vector<Value>> rows,
                            std::size_t first, std::size_t count) {
    // An empty batch gives no columns and binds nothing; rows[first] is not touched then.
    const std::size_t width = count > 0 ? rows[first].size() : 0;
    columns.assign(width, Column{});
    // Checked before anything is bound, since the loops below index rows[r][p] up to the first
    // row's width.
    for (std::size_t r = first; r < first + count; ++r)
        if (rows[r].size() != width)
            throw Error("07002", 0,
                        "parameter row " + std::to_string(r) + " holds " +
                            std::to_string(rows[r].size()) + " values, the first " +
                            std::to_string(width));

    for (std::size_t p = 0; p < width; ++p) {
        Column& column = columns[p];
        std::size_t longest = 0;
        for (std::size_t r = first; r < first + count; ++r) {
            const Value& value = rows[r][p];
            if (value.isNull())
                continue;
            // Nulls were skipped, so the first value present sets the type. There is no widening:
            // an integer in one row and a double in a later one is refused.
            if (column.type == CellType::Null)
                column.type = value.type();
            else if (value.type() != column.type)
                throw Error("HY105", 0,
                            where(r, p) + ": a value of another type than the rows before");
            longest = std::max(longest, byteLength(value));
            if (value.type() == CellType::Decimal)
                decimalShape(value.decimal().text, column.size, column.scale);
        }
        switch (column.type) {
        // All the rows are null, so no type is known: the defaults of a one-character text stay,
        // with one byte an element.
        case CellType::Null:
            column.width = 1;
            break;
        case CellType::Integer:
            column.cType = SQL_C_SBIGINT;
            column.sqlType = SQL_BIGINT;
            column.size = 19;
            column.width = sizeof(std::int64_t);
            break;
        case CellType::Double:
            column.cType = SQL_C_DOUBLE;
            column.sqlType = SQL_DOUBLE;
            column.size = 15;
            column.width = sizeof(double);
            break;
        case CellType::Decimal:
            // The C type stays SQL_C_CHAR, so the digits travel as text and no double rounds them;
            // decimalShape has already gathered size and scale.
            column.sqlType = SQL_NUMERIC;
            column.width = static_cast<SQLLEN>(longest + 1);
            break;
        case CellType::Text:
            // The longest value picks the type for the whole column: 4000 bytes still go as
            // SQL_VARCHAR, 4001 as SQL_LONGVARCHAR. The extra byte of width leaves a zero after
            // the longest text.
            column.sqlType = longest > 4000 ? SQL_LONGVARCHAR : SQL_VARCHAR;
            column.size = std::max<SQLULEN>(longest, 1);
            column.width = static_cast<SQLLEN>(longest + 1);
            break;
        case CellType::Date:
            column.cType = SQL_C_TYPE_DATE;
            column.sqlType = SQL_TYPE_DATE;
            column.size = 10;
            column.width = sizeof(SQL_DATE_STRUCT);
            break;
        case CellType::Time:
            column.cType = SQL_C_TYPE_TIME;
            column.sqlType = SQL_TYPE_TIME;
            column.size = 8;
            column.width = sizeof(SQL_TIME_STRUCT);
            break;
        case CellType::Timestamp:
            column.cType = SQL_C_TYPE_TIMESTAMP;
            column.sqlType = SQL_TYPE_TIMESTAMP;
            // The length of "yyyy-mm-dd hh:mm:ss.ffffff": 19 characters, the point and 6 digits.
            column.size = 26;
            column.scale = 6;
            column.width = sizeof(SQL_TIMESTAMP_STRUCT);
            break;
        case CellType::Binary:
            // Never SQL_LONGVARBINARY: some drivers take that for a large-object reference.
            column.cType = SQL_C_BINARY;
            column.sqlType = SQL_VARBINARY;
            column.size = std::max<SQLULEN>(longest, 1);
            // The driver wants a buffer even for zero bytes.
            column.width = static_cast<SQLLEN>(std::max<std::size_t>(longest, 1));
            break;
        }
        const std::size_t bytes =
            static_cast<std::size_t>(column.width) * std::max<std::size_t>(count, 1);
        // Rounded up to whole 8-byte words: 3 rows of 5 bytes are 15 bytes, so (15 + 7) / 8 = 2
        // words. The zeros end the texts shorter than the width.
        column.data.assign((bytes + 7) / 8, 0);
        column.indicators.assign(std::max<std::size_t>(count, 1), 0);

        for (std::size_t i = 0; i < count; ++i) {
            const Value& value = rows[first + i][p];
            char* element = column.element(i);
            SQLLEN& indicator = column.indicators[i];
            if (value.isNull()) {
                indicator = SQL_NULL_DATA;
                continue;
            }
            switch (value.type()) {
            case CellType::Null:
                break;
            case CellType::Integer: {
                const std::int64_t v = value.integer();
                // The indicator stays 0 here and for the other types of fixed length: ODBC takes
                // their size from the C type.
                std::memcpy(element, &v, sizeof v);
                break;
            }
            case CellType::Double: {
                const double v = value.real();
                std::memcpy(element, &v, sizeof v);
                break;
            }
            case CellType::Decimal:
            case CellType::Text:
            case CellType::Binary: {
                const std::size_t n = byteLength(value);
                const char* source = value.type() == CellType::Decimal ? value.decimal().text.data()
                                     : value.type() == CellType::Text
                                         ? value.text().data()
                                         : reinterpret_cast<const char*>(value.bytes().data());
                // An empty value may have a null data pointer, which memcpy must not be given even
                // for zero bytes.
                if (n > 0)
                    std::memcpy(element, source, n);
                indicator = static_cast<SQLLEN>(n);
                break;
            }
            case CellType::Date: {
                const SQL_DATE_STRUCT v{static_cast<SQLSMALLINT>(value.date().year),
                                        static_cast<SQLUSMALLINT>(value.date().month),
                                        static_cast<SQLUSMALLINT>(value.date().day)};
                std::memcpy(element, &v, sizeof v);
                break;
            }
            case CellType::Time: {
                const SQL_TIME_STRUCT v{static_cast<SQLUSMALLINT>(value.time().hour),
                                        static_cast<SQLUSMALLINT>(value.time().minute),
                                        static_cast<SQLUSMALLINT>(value.time().second)};
                std::memcpy(element, &v, sizeof v);
                break;
            }
            case CellType::Timestamp: {
                const Timestamp& ts = value.timestamp();
                const SQL_TIMESTAMP_STRUCT v{static_cast<SQLSMALLINT>(ts.date.year),
                                             static_cast<SQLUSMALLINT>(ts.date.month),
                                             static_cast<SQLUSMALLINT>(ts.date.day),
                                             static_cast<SQLUSMALLINT>(ts.time.hour),
                                             static_cast<SQLUSMALLINT>(ts.time.minute),
                                             static_cast<SQLUSMALLINT>(ts.time.second),
                                             static_cast<SQLUINTEGER>(ts.nanoseconds)};
                std::memcpy(element, &v, sizeof v);
                break;
            }
            }
        }
        // Element 0 starts the array; row i lies i times the width further on, with its length or
        // null mark in indicators[i]. The number of rows to read is not set here. Nothing may
        // resize data or indicators while they are bound.
        check(SQLBindParameter(stmt, static_cast<SQLUSMALLINT>(p + 1), SQL_PARAM_INPUT,
                               column.cType, column.sqlType, column.size, column.scale,
                               column.element(0), column.width, column.indicators.data()),
              SQL_HANDLE_STMT, stmt, "SQLBindParameter");
    }
}

} // namespace tavelon::odbc::detail
