#pragma once

// What the parts of the send to the collector share: the names it reads by, and the reading of
// rows as texts with the failure logged as the send says it.

#include "platform/odbc/value.h"

#include <wx/string.h>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tavelon::ui {

class Database;

// Named, so that its helpers stay apart from those of the units compiled with it.
namespace sending {

inline constexpr const char* assetTable = "Tavelon";
inline constexpr const char* itemIdColumn = "ID Przedmiotu";
// The rows taken at once from a read of cells.
inline constexpr std::size_t blockRows = 1000;

// Logs what failed with the database's own reason below it; a server that went away is said
// as such, not as a table that cannot be read.
void readFailed(const wxString& what, Database& database);

// The cells of a row in UTF-8, as the server writes them.
using Texts = std::vector<std::string>;

// How readRows takes a result from the server.
enum class RowsRead {
    inBlocks, // through the driver's cursor, a block at a time: a result of any size
    whole,    // whole as the statement runs, one round trip: a list of at most some thousands
};

// Runs the statement and hands every row to the function as the texts of its cells (the
// server's text form; NULL gives ""); false when it failed (the reason is in the database's
// error history).
bool readRows(Database& database, const wxString& sql, const std::vector<odbc::Value>& params,
              const std::function<void(const Texts&)>& row, RowsRead read = RowsRead::inBlocks);

} // namespace sending

} // namespace tavelon::ui
