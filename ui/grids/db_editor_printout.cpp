/*
 * Gathers what the report generators need into plain values. The list printout takes its statement
 * and masked units from the producer, and its data source and title from the connection and the
 * view manager when these exist. The record printout's title and left-out names depend on their
 * arguments alone.
 */
#include "ui/grids/db_editor_printout.h"

#include "ui/core/database.h"
#include "ui/grids/sql_producer.h"
#include "ui/grids/view_manager.h"

#include <wx/intl.h>

namespace tavelon::ui {

ListPrintout listPrintout(SqlProducer& producer, const Database* database) {
    ListPrintout printout;
    printout.constants.push_back({"HEADER", wxString()});
    for (const SqlUnitDef& unit : producer.units())
        if (unit.masked())
            printout.arrayConstants.push_back({"masked", unit.displayName(), "1"});
    // Added whether or not the statement has a totals row; recordPrintoutLeftOut instead adds it
    // only when told of one.
    printout.arrayConstants.push_back({"masked", kUnionOrderColumn, "1"});
    printout.sql = producer.queryString();
    if (database)
        printout.dataSource = database->aliasName();
    if (ViewManager* views = ViewManager::get())
        printout.title = views->currentView(&producer);
    return printout;
}

wxString recordPrintoutTitle(int row) {
    return _("Record No. ") + wxString::Format("%d", row + 1);
}

std::set<wxString> recordPrintoutLeftOut(const std::vector<SqlUnitDef>& units, bool totalsRow) {
    std::set<wxString> leftOut;
    for (const SqlUnitDef& unit : units)
        if (unit.masked())
            leftOut.insert(unit.displayName());
    // The record page prints every column it is not told to leave out.
    if (totalsRow)
        leftOut.insert(kUnionOrderColumn);
    return leftOut;
}

} // namespace tavelon::ui
