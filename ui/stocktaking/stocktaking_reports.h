#pragma once

// The stocktaking report (the items found during a stocktaking) and the differences report (the
// shortages and surpluses it revealed): the statements of their item lists, built from the
// asset table's history, and everything their templates are handed. No windows here: the
// report window runs the template and shows the page.

#include "ui/core/report_constants.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <optional>
#include <vector>

namespace tavelon::ui {

class Database;
class SqlUnifier;

// The location columns, each quoted as an identifier, joined by ", "; "" for none.
wxString locationList(const wxArrayString& columns);

// The statement of the items found during the stocktaking, without its leading "SELECT ": for
// each item whose latest history version within the stocktaking's period (only versions of the
// data source when one is given) meets the filter, its key, name, "Ozn Inwent", "Wartosc
// Poczatkowa" and location columns, ordered by the key. The filter is a condition on the history
// table's columns ("" for none); an open stocktaking's period ends at the server's date.
wxString inventoryItemsSql(const wxString& stocktaking, const wxString& filter,
                           const wxString& historyTable, const wxString& keyColumn,
                           const wxString& nameColumn, const wxString& locations,
                           const wxString& dataSource, const SqlUnifier& dialect);

// The statement of the shortages and surpluses, without its leading "SELECT ": confirmed
// versions only, an item that met the filter before the stocktaking and no longer does within
// it marked in "Niedobor", the reverse in "Nadwyzka"; key, "Ozn Inwent", name and both marks,
// ordered by the key.
wxString differencesSql(const wxString& stocktaking, const wxString& filter,
                        const wxString& historyTable, const wxString& keyColumn,
                        const wxString& nameColumn, const SqlUnifier& dialect);

// A report ready for the engine: its template text and the constants it is run with.
struct StocktakingReport {
    wxString script;
    std::vector<ReportConstant> constants;
    std::vector<ReportArrayConstant> arrayConstants;
};

// The stocktaking report of the asset table "Tavelon", with the template and the report header
// of the program folder. Nothing, with the reason logged, when the asset table has no K, N or
// U column, a file cannot be read or the stocktaking's row cannot be read.
std::optional<StocktakingReport> prepareInventoryReport(Database& database,
                                                        const wxString& programFolder,
                                                        const wxString& stocktaking,
                                                        const wxString& filter,
                                                        const wxString& commission);
std::optional<StocktakingReport> prepareDifferencesReport(Database& database,
                                                          const wxString& programFolder,
                                                          const wxString& stocktaking,
                                                          const wxString& filter);

// The array "INVENTORY": every column of the stocktaking's row of "Spisy" by its name, dates as
// dd.mm.yyyy, times as HH:MM:SS, a null as "" (every value "" when there is no such row).
// Nothing, with the reason logged, when the row cannot be read.
std::optional<std::vector<ReportArrayConstant>> inventoryArray(Database& database,
                                                               const wxString& stocktaking);

// The folder-relative names of the two templates.
inline constexpr const char* inventoryReportTemplate =
    "resources/Reports/inventory_report.html.zrv";
inline constexpr const char* differencesReportTemplate =
    "resources/Reports/differences_report.html.zrv";

} // namespace tavelon::ui
