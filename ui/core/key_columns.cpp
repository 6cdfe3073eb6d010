/*
 * Searches a table's column definitions for attribute letters and hands back the display names of
 * the columns that carry them. One search fills four outputs and, when a required letter is
 * missing, tells a failed database session from a table that simply lacks it; the other gathers
 * its matches into a list.
 */
#include "ui/core/key_columns.h"

#include "ui/core/database.h"
#include "ui/core/database_failure.h"
#include "ui/core/table_definition.h"
#include "ui/core/wx_utf8.h"

#include <wx/log.h>

#include <utility>

namespace tavelon::ui {

bool findKeyColumns(const TableDefinition& table, wxString& keyColumn, wxString& sColumn,
                    wxString& nameColumn, wxString& userColumn) {
    // Emptied first, because the test after the loop takes an empty name to mean that the letter
    // was not found.
    keyColumn.clear();
    sColumn.clear();
    nameColumn.clear();
    userColumn.clear();
    const std::pair<const char*, wxString*> outputs[] = {
        {"K", &keyColumn}, {"S", &sColumn}, {"N", &nameColumn}, {"U", &userColumn}};
    for (const TableColumnDef& column : table.columns()) {
        const wxString attributes = column.attribs();
        // No early exit: with K on columns 1 and 3, keyColumn ends up as the name of column 3. A
        // column holding "KN" fills two outputs.
        for (const auto& [letter, output] : outputs)
            if (attributes.Contains(letter))
                *output = column.displayName();
    }
    // S is optional: sColumn may still be empty when this returns true.
    if (!keyColumn.empty() && !nameColumn.empty() && !userColumn.empty())
        return true;
    // Columns the server could not describe are not a configuration error.
    if (table.database().sessionFailure() != odbc::SessionFailure::None) {
        reportDatabaseFailure(table.database(),
                              fromUtf8("Nie udało się odczytać opisu tabeli ") + table.tableName() +
                                  ".",
                              fromUtf8("Nic nie zostało zapisane."));
        return false;
    }
    wxLogError("%s", fromUtf8("Nie znaleziono kolumny z atrybutem K, N lub U."));
    return false;
}

wxArrayString locationColumns(const TableDefinition& table) {
    wxArrayString names;
    for (const TableColumnDef& column : table.columns())
        if (column.attribs().Contains("L"))
            names.Add(column.displayName());
    return names;
}

} // namespace tavelon::ui
