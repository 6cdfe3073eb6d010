#pragma once

// Internal to the ODBC layer: parameter buffers bound column-wise, for one row or many.

#include "platform/odbc/handles.h"
#include "platform/odbc/value.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace tavelon::odbc::detail {

// The values of `count` parameter rows starting at `first`, laid out the way the driver reads
// arrays of parameters: one buffer per parameter, one element per row. The buffers stay put
// until the next bind or the object's end, so the statement may run after bind() returns.
struct ParameterBuffers {
    struct Column {
        CellType type = CellType::Null;
        SQLSMALLINT cType = SQL_C_CHAR;
        SQLSMALLINT sqlType = SQL_VARCHAR;
        SQLULEN size = 1;
        SQLSMALLINT scale = 0;
        SQLLEN width = 0;                // bytes of one element
        std::vector<std::uint64_t> data; // 8-byte aligned storage
        std::vector<SQLLEN> indicators;

        char* element(std::size_t row) {
            return reinterpret_cast<char*>(data.data()) + static_cast<std::size_t>(width) * row;
        }
    };

    // Raises an Error naming the row and parameter when the non-null values of one parameter
    // are of different types, or when rows hold different numbers of values.
    void bind(SQLHSTMT stmt, std::span<const std::vector<Value>> rows, std::size_t first,
              std::size_t count);

    std::vector<Column> columns;
};

} // namespace tavelon::odbc::detail
