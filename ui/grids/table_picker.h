#pragma once

// What the table picker offers, without its window: every ordinary table of the database, or
// the editable lookup tables that the columns of one table read.

#include <wx/arrstr.h>
#include <wx/string.h>

#include <vector>

namespace tavelon::ui {

class Database;
class TableColumnDef;
class TableDefinition;

// The table a lookup statement reads: the text between the first `FROM "` (the keyword in
// upper case, one blank) and the next double quote; "" when either is missing.
wxString lookupStatementTable(const wxString& sql);

// The tables one column looks its values up in, in order, whether they exist or not: its lookup
// table; or its fallback table and then one suffixed table per value its suffix column can take;
// or the table its lookup statement reads; else none.
std::vector<wxString> lookupTableCandidates(const TableDefinition& table,
                                            const TableColumnDef& column);

// The names the picker lists. Without a table: the tables of the database not beginning with
// "_", in catalogue order. With one: the candidates of its columns in column order, each once,
// only those that are tables of the database (same letter case) and whose description does not
// mark them not editable ("/#/EditableTable", true when missing).
wxArrayString pickableTables(Database& database, const TableDefinition* table);

} // namespace tavelon::ui
