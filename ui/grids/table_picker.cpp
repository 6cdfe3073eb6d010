/*
 * Works out which table names a picker may offer. Without a table definition it filters the
 * database's catalogue; with one it goes through the columns, asks lookupTableCandidates() for the
 * tables each may read, and drops those that do not exist, are listed already or are marked not
 * editable. Lookup statements are not parsed as SQL: one quoted name is cut out of the text.
 */
#include "ui/grids/table_picker.h"

#include "ui/core/database.h"
#include "ui/core/table_definition.h"
#include "ui/core/table_ini.h"

namespace tavelon::ui {

// In SELECT "Name" FROM "Colours" the opening is found at 14, the rest starts at 20 with Colours,
// and its next quote at 7 ends the name.
wxString lookupStatementTable(const wxString& sql) {
    static const wxString opening = "FROM \"";
    const int start = sql.Find(opening);
    if (start == wxNOT_FOUND)
        return wxString();
    const wxString rest = sql.Mid(start + opening.length());
    const int end = rest.Find('"');
    if (end == wxNOT_FOUND)
        return wxString();
    return rest.Left(end);
}

std::vector<wxString> lookupTableCandidates(const TableDefinition& table,
                                            const TableColumnDef& column) {
    std::vector<wxString> candidates;
    // A lookup table takes precedence: the lookup statement is looked at only when no lookup table
    // is named, even if the suffix column yields no candidates.
    if (!column.lookupTable().empty()) {
        if (column.lookupTableSuffixField().empty()) {
            candidates.push_back(column.lookupTable());
            return candidates;
        }
        if (!column.lookupFallbackTable().empty())
            candidates.push_back(column.lookupFallbackTable());
        wxArrayString suffixes;
        table.getAllLookupTableSuffixes(column, suffixes);
        // The same rule as the lookup lists: the tables they read are the ones to edit.
        for (const wxString& suffix : suffixes)
            candidates.push_back(column.suffixedLookupTable(suffix));
        return candidates;
    }
    if (!column.GetLookupSQL().empty()) {
        const wxString name = lookupStatementTable(column.GetLookupSQL());
        if (!name.empty())
            candidates.push_back(name);
    }
    return candidates;
}

namespace {

// For the table Colours the description is _ColoursD. The caller passes the catalogue in, so that
// it is not fetched again for each candidate.
bool descriptionAllowsEditing(Database& database, const wxArrayString& allTables,
                              const wxString& name) {
    const wxString description = "_" + name + "D";
    // Without a description nothing says it is not editable.
    if (allTables.Index(description, true) == wxNOT_FOUND)
        return true;
    TableIni ini(database, description);
    ini.setLocalCached(true);
    bool result = true;
    ini.Read(TableDefinition::makePath("#", "EditableTable"), &result, true);
    return result;
}

} // namespace

wxArrayString pickableTables(Database& database, const TableDefinition* table) {
    wxArrayString names;
    const wxArrayString allTables = database.tableNames(true);
    for (const wxString& name : allTables)
        if (!name.StartsWith("_") && !table)
            names.Add(name);
    if (!table)
        return names;

    for (const TableColumnDef& column : table->columns()) {
        for (const wxString& candidate : lookupTableCandidates(*table, column)) {
            // The tests on names already in memory come first, because the check that follows may
            // read a description from the database.
            if (candidate.StartsWith("_") || names.Index(candidate, true) != wxNOT_FOUND ||
                allTables.Index(candidate, true) == wxNOT_FOUND)
                continue;
            if (descriptionAllowsEditing(database, allTables, candidate))
                names.Add(candidate);
        }
    }
    return names;
}

} // namespace tavelon::ui
