/*
 * Reads the asset table's location columns with their lookup tables, and turns a stored location
 * value into the part of the path sent to the collector. readLocationColumns fills the list once,
 * and after that partOf works from memory alone. A part holding "/" is refused; partCarried and
 * codeCarried make the same test but log what is wrong.
 */
#include "ui/stocktaking/sent_locations.h"

#include "ui/core/sql_literals.h"
#include "ui/core/table_definition.h"
#include "ui/core/wx_utf8.h"
#include "ui/stocktaking/collector_send_parts.h"

#include <wx/log.h>

namespace tavelon::ui::sending {

bool codeCarried(const LocationColumn& location, const wxString& code) {
    if (!code.Contains("/"))
        return true;
    wxLogError(fromUtf8("Kod lokalizacji \"%s\" tabeli \"%s\" zawiera znak \"/\", który oddziela "
                        "lokalizacje: nie można go wysłać do urządzenia przenośnego."),
               code, location.lookupTable);
    return false;
}

// The part is a view into codeOf or into value, so it holds only as long as they do. It is set on
// refusal too, which partCarried relies on for its message.
bool partOf(const LocationColumn& location, std::string_view value, std::string_view& part) {
    if (const std::string* code = location.codeFor(value))
        part = *code;
    else
        part = value;
    return part.find('/') == std::string_view::npos;
}

bool partCarried(const LocationColumn& location, std::string_view value, std::string_view& part) {
    if (partOf(location, value, part))
        return true;
    // Checked on the stored text: the message's conversion only for a part refused.
    if (location.codeFor(value))
        return codeCarried(location, fromUtf8(part));
    wxLogError(fromUtf8("Lokalizacja \"%s\" kolumny \"%s\" tabeli \"%s\" zawiera znak \"/\", który "
                        "oddziela lokalizacje: nie można jej wysłać do urządzenia przenośnego."),
               fromUtf8(value), location.name, assetTable);
    return false;
}

bool readLocationColumns(Database& database, const TableDefinition& assets,
                         std::vector<LocationColumn>& out) {
    for (const TableColumnDef& column : assets.columns()) {
        if (!column.attribs().Contains("L"))
            continue;
        LocationColumn location{column.displayName(), column.lookupTable(), {}, {}};
        if (!location.lookupTable.empty()) {
            const TableDefinition lookup(database, location.lookupTable);
            const auto& columns = lookup.columns();
            // lookupField() counts from zero, so a field equal to the number of columns is already
            // out of range. An empty list must stop here as well, because front() is called next.
            if (columns.empty() || column.lookupField() >= columns.size()) {
                wxLogError(fromUtf8("Nie można odczytać tabeli pomocniczej \"%s\" kolumny \"%s\"."),
                           location.lookupTable, location.name);
                return false;
            }
            // The code: the last column marked "L", else the first.
            wxString code = columns.front().displayName();
            // No break: a later marked column replaces an earlier one.
            for (const TableColumnDef& candidate : columns)
                if (candidate.attribs().Contains("L"))
                    code = candidate.displayName();
            const wxString value = columns[column.lookupField()].displayName();
            const wxString sql = "SELECT " + Literal(code) + "," + Literal(value) + " FROM " +
                                 Literal(location.lookupTable);
            // A lookup table's list is short: read whole, one round trip.
            if (!readRows(
                    database, sql, {},
                    [&](const Texts& row) {
                        location.locations.emplace_back(fromUtf8(row[0]), fromUtf8(row[1]));
                        // emplace leaves an existing entry alone. With rows 01/Hall and 02/Hall,
                        // "Hall" is sent as 01, while locations keeps both rows.
                        location.codeOf.emplace(row[1], row[0]);
                    },
                    RowsRead::whole)) {
                readFailed(
                    wxString::Format(fromUtf8("Nie można odczytać tabeli pomocniczej \"%s\"."),
                                     location.lookupTable),
                    database);
                return false;
            }
        }
        // Reached only with the lookup table fully read. After a failure, out still holds the
        // columns finished before it.
        out.push_back(std::move(location));
    }
    return true;
}

} // namespace tavelon::ui::sending
