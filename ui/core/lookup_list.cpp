// Lookup lists of table columns: the values a user may pick for a column.
#include "platform/sql_text.h"
#include "ui/core/database.h"
#include "ui/core/query.h"
#include "ui/core/table_definition.h"
#include "ui/core/text_helpers.h"
#include "ui/core/wx_utf8.h"

#include <algorithm>

namespace tavelon::ui {

namespace {

// Every row goes into the list: read whole as the statement runs, with no cursor on the server
// to close afterwards.
Query openTable(Database& database, const wxString& table) {
    return database.openRowQuery("SELECT * FROM " + Literal(table));
}

// A name built from a column's value becomes a table name only when it is a plain name of a
// table that exists.
bool existingTable(Database& database, const wxString& name) {
    if (!platform::isSafeName(toUtf8(name)))
        return false;
    return database.tableNames(true).Index(name, true) != wxNOT_FOUND;
}

} // namespace

wxString TableColumnDef::suffixedLookupTable(const wxString& suffix) const {
    wxString changed = suffix;
    changed.Replace(" ", "_");
    changed.Replace(".", "_");
    return lookupTable() + "_" + changed;
}

void TableColumnDef::GetLookupList(wxArrayString& values, wxArrayString& labels,
                                   const wxString& suffix) const {
    values.Clear();
    Database& database = this->database();
    Query query;
    unsigned valueColumn = 1;
    unsigned labelColumn = 1;
    if (!GetLookupSQL().empty()) {
        // Description tables are the administrator's: the statement runs as written.
        query = database.openQuery(GetLookupSQL());
        labelColumn = query.columnsCount() >= 2 ? 2 : 1;
    } else {
        if (lookupTable().empty())
            return;
        valueColumn = labelColumn = lookupField() + 1;
        if (lookupTableSuffixField().empty()) {
            query = openTable(database, lookupTable());
        } else {
            if (suffix.empty())
                return;
            const wxString suffixed = suffixedLookupTable(suffix);
            if (existingTable(database, suffixed))
                query = openTable(database, suffixed);
            if (!query.isValid()) {
                if (lookupFallbackTable().empty())
                    return;
                query = openTable(database, lookupFallbackTable());
            }
        }
    }

    while (query.next()) {
        const wxString value = query[valueColumn].MakeString();
        if (values.Index(value, true) != wxNOT_FOUND)
            continue;
        values.Add(value);
        if (labelColumn != valueColumn)
            labels.Add(query[labelColumn].MakeString());
    }
}

void TableDefinition::GetFullLookupList(const TableColumnDef& column, wxArrayString& values,
                                        wxArrayString& labels) const {
    std::vector<wxString> visiting;
    fullLookupList(column, values, labels, visiting);
}

void TableDefinition::getAllLookupTableSuffixes(const TableColumnDef& column,
                                                wxArrayString& suffixes) const {
    std::vector<wxString> visiting;
    lookupSuffixes(column, suffixes, visiting);
}

void TableDefinition::fullLookupList(const TableColumnDef& column, wxArrayString& values,
                                     wxArrayString& labels, std::vector<wxString>& visiting) const {
    if (column.lookupTable().empty() || column.lookupTableSuffixField().empty()) {
        column.GetLookupList(values, labels, wxString());
        return;
    }
    wxArrayString suffixes;
    lookupSuffixes(column, suffixes, visiting);
    values.Clear();
    wxArrayString part;
    wxArrayString partLabels;
    for (const wxString& suffix : suffixes) {
        column.GetLookupList(part, partLabels, suffix);
        for (const wxString& value : part)
            if (values.Index(value, true) == wxNOT_FOUND)
                values.Add(value);
    }
}

void TableDefinition::lookupSuffixes(const TableColumnDef& column, wxArrayString& suffixes,
                                     std::vector<wxString>& visiting) const {
    suffixes.Clear();
    if (column.lookupTableSuffixField().empty())
        return;
    const TableColumnDef* suffixColumn = findByAlias(columns_, column.lookupTableSuffixField());
    // A suffix field naming no column gives no suffixes.
    if (!suffixColumn)
        return;
    // Suffix columns that name each other in a ring would be asked for ever.
    if (std::find(visiting.begin(), visiting.end(), column.displayName()) != visiting.end())
        return;
    visiting.push_back(column.displayName());
    wxArrayString labels;
    fullLookupList(*suffixColumn, suffixes, labels, visiting);
    visiting.pop_back();
}

} // namespace tavelon::ui
