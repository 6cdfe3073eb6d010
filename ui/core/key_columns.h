#pragma once

// The asset table's special columns, found by their attribute letters: the key, name, location
// and user columns that the reports, the labels and the collector's exchanges all look for.

#include <wx/arrstr.h>
#include <wx/string.h>

namespace tavelon::ui {

class TableDefinition;

// The names of the last columns whose attribute letters hold "K", "S", "N" and "U" (one column
// may give several); "" where none does. True when K, N and U were all found; otherwise the
// error is logged and the names found are kept.
bool findKeyColumns(const TableDefinition& table, wxString& keyColumn, wxString& sColumn,
                    wxString& nameColumn, wxString& userColumn);

// The names of the columns whose attribute letters hold "L", in column order.
wxArrayString locationColumns(const TableDefinition& table);

} // namespace tavelon::ui
