#include "result_set.h"

#include <stdexcept>

namespace tavelon::odbc {

int ResultSet::columnIndex(std::string_view name) const {
    for (std::size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name == name)
            return static_cast<int>(i);
    return -1;
}

const Value& ResultSet::at(std::size_t r, std::string_view column) const {
    int c = columnIndex(column);
    if (c < 0)
        throw std::out_of_range("no column " + std::string(column));
    return at(r, static_cast<std::size_t>(c));
}

} // namespace tavelon::odbc
