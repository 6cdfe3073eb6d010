#pragma once

// Texts of the asset rows that the balance report's figures and its HTML share.

#include "Kestrel/KestrelBase/tdatetime.h"

#include <string>
#include <string_view>

namespace tavelon::kestrel {
class TDataSet;
}

namespace tavelon::accounting {

// A schema name (a string_view constant) as the text the queries and pages are built from.
inline std::string str(std::string_view text) {
    return std::string(text);
}

// dd.mm.yyyy.
std::string displayDate(const kestrel::TDateTime& date);
// The column's cell as shown: dates as above, "" for a null or a missing column.
std::string textOf(const kestrel::TDataSet& row, const std::string& column);

} // namespace tavelon::accounting
