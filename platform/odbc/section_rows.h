#pragma once

// The rows of a table of ("Section", "Key", "Value") texts, as the settings and the saved views
// keep them, written together: a batch of keys costs the server a handful of statements
// whatever its size, where one statement per key made a saved view of many columns wait for
// hundreds of round trips.

#include <string>
#include <vector>

namespace tavelon::odbc {

class Connection;

struct SectionRow {
    std::string section;
    std::string key;
    std::string value;

    bool operator==(const SectionRow&) const = default;
};

// The keys of the rows take the rows' values, the ones missing added, in set-based statements
// (an UPDATE of the keys there whose value differs, an INSERT of the rest) a chunk of rows at a
// time. quotedTable is the table's name as SQL writes it. Each (section, key) is given at most
// once. Raises Error (a BatchError naming the refused row) when the server refuses: run it in a
// transaction and roll that back. PostgreSQL only.
void writeSectionRows(Connection& connection, const std::string& quotedTable,
                      const std::vector<SectionRow>& rows);

} // namespace tavelon::odbc
