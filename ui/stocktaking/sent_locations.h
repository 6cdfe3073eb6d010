#pragma once

// The location columns of the asset table as the send gives them to the collector: each one's
// lookup table read once, and the code of a path's part checked against the separator of the
// parts.

#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavelon::ui {

class Database;
class TableDefinition;

namespace sending {

// Looks texts up by their view, without a copy.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
        return std::hash<std::string_view>{}(text);
    }
};

// One location column of the asset table and, when it has a lookup table, that table's
// locations read once.
struct LocationColumn {
    wxString name;
    wxString lookupTable;
    // code and value of every row of the lookup table, in the order they came.
    std::vector<std::pair<wxString, wxString>> locations;
    // The code of a stored value: the first row that holds it.
    std::unordered_map<std::string, std::string, TextHash, std::equal_to<>> codeOf;

    // The lookup table's code of the stored value; none when the value is sent itself.
    const std::string* codeFor(std::string_view value) const {
        if (lookupTable.empty())
            return nullptr;
        const auto found = codeOf.find(value);
        return found == codeOf.end() ? nullptr : &found->second;
    }
};

// The collector joins the locations of a path with "/", and the receive splits them there: a
// location holding one would come back as other locations. Refused, naming where it is held.
bool codeCarried(const LocationColumn& location, const wxString& code);

// The part of a location path the stored value gives, into part: its lookup code, or the value
// where it has none; false when the part holds the separator of the parts. Logs nothing, so
// that it may run on any thread.
bool partOf(const LocationColumn& location, std::string_view value, std::string_view& part);

// partOf, with the refusal logged.
bool partCarried(const LocationColumn& location, std::string_view value, std::string_view& part);

// The location columns of the asset table in column order, their lookup tables read; false
// with the failure logged.
bool readLocationColumns(Database& database, const TableDefinition& assets,
                         std::vector<LocationColumn>& out);

} // namespace sending

} // namespace tavelon::ui
