#pragma once

// The plan of a receive, without windows: what it reads and writes of the asset table (its key,
// its location columns with their lookup tables, the date, source and value columns and the
// columns every change fills in), the records resolved against it, and the statements that
// write the records applied.

#include "platform/odbc/batch_writer.h"
#include "platform/odbc/value.h"
#include "ui/stocktaking/exchange_file.h"

#include <wx/string.h>
#include <wx/variant.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavelon::ui {

class Database;
class TableDefinition;

// Named, so that its helpers stay apart from those of the units compiled with it.
namespace receiving {

inline constexpr const char* assetTable = "Tavelon";

// A location column: its name, its longest value and, with a lookup table, the stored value of
// every location code, the first row of a code winning.
struct LocationColumn {
    wxString name;
    int maxLength = -1;
    bool hasLookup = false;
    std::unordered_map<std::string, std::string> lookup; // UTF-8 both
};

// A written text column: its name (empty when the table has none) and its longest value.
struct TextColumn {
    wxString name;
    int maxLength = -1;
};

// What a receive reads and writes of the asset table.
struct Plan {
    wxString keyColumn;
    // Keys of a whole-number column compare as numbers: "0123" finds the item 123.
    bool numericKey = false;
    std::vector<LocationColumn> locations;
    wxString dateColumn;
    TextColumn source;
    TextColumn value; // the U column
    // "Dane Potwierdzone" as the U column: only "tak" and "nie".
    bool valueIsConfirmation = false;
    // The other columns written, where the table has them.
    std::vector<std::pair<wxString, wxString>> fixed; // column, SQL expression
    wxString modifiedBy;
    wxString historyTable;
};

// One received record, resolved; its texts in UTF-8, as the server reads and writes them.
struct Resolved {
    std::string received; // the key as received
    std::string key;      // after the zero removal
    wxString why;         // why the record is bad; empty when it is good
    std::vector<std::string> locations;
    std::optional<ResultDate> date; // none: the server's current date
    std::string source;
    std::optional<std::string> value; // none: the U column is left alone
    std::string row;                  // the canonical key of the asset row found; empty: none
};

// The plan for the asset table; none, with the reason reported, when it cannot be made.
std::optional<Plan> makePlan(Database& database, const TableDefinition& assets);

// Resolves the record's path, date, source and value; why says what is wrong with them.
Resolved resolve(const Plan& plan, ResultRecord record, bool leadingZeros);

// The key as the key column compares it: a whole-number column's as its number ("0123" gives
// "123"); none when it is empty or, for such a column, no number.
std::optional<std::string> canonicalKey(const Plan& plan, const std::string& key);

// A canonical key as the key column's server type takes it.
odbc::Value keyValue(const Plan& plan, const std::string& key);

// The server type of the key column as the receive's tables keep it.
wxString keyType(const Plan& plan);

// The record's columns of the staged and applied tables, after their own: c1 … cN, d, s, u.
wxString recordColumns(const Plan& plan, const wxString& prefix);

// The statements that write a chunk of applied records: the rows, then their new versions.
std::vector<odbc::BatchStatement> writeStatements(const Plan& plan, const wxString& userName,
                                                  const wxString& currDate);

// A value as text; a NULL as an empty one.
wxString variantText(const wxVariant& value);

} // namespace receiving

} // namespace tavelon::ui
