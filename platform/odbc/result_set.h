#pragma once

#include "value.h"

#include <sql.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::odbc {

struct ResultColumn {
    std::string name;
    SQLSMALLINT sqlType = 0;
    std::string typeName;
    std::int64_t size = 0;
    int decimals = 0;
    bool nullable = true;
    CellType cellType = CellType::Text; // how the cells of the column are read
};

// A result set fetched whole: column descriptions and typed cells.
class ResultSet {
public:
    const std::vector<ResultColumn>& columns() const { return columns_; }
    std::size_t columnCount() const { return columns_.size(); }
    std::size_t rowCount() const { return rows_.size(); }
    bool empty() const { return rows_.empty(); }

    // Index of the first column of this name (exact), or -1.
    int columnIndex(std::string_view name) const;

    const std::vector<Value>& row(std::size_t r) const { return rows_.at(r); }
    const Value& at(std::size_t r, std::size_t c) const { return rows_.at(r).at(c); }
    const Value& at(std::size_t r, std::string_view column) const;

private:
    friend class Statement;
    std::vector<ResultColumn> columns_;
    std::vector<std::vector<Value>> rows_;
};

} // namespace tavelon::odbc
