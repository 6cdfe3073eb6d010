// The whole record behind the current row of a browsing view.
#include "platform/sql_text.h"
#include "ui/core/database.h"
#include "ui/core/query.h"
#include "ui/core/table_definition.h"
#include "ui/core/text_helpers.h"
#include "ui/core/wx_utf8.h"

#include <wx/intl.h>
#include <wx/log.h>

namespace tavelon::ui {

// Builds a SELECT on the table from the key values of the current row and opens it as a new
// result, so the view may lack other columns but needs each key column.
Query Query::completeRow(TableDefinition& table) const {
    Database* owner = database();
    if (!owner)
        return Query();
    // A copy shares the result and its cursor.
    Query view(*this);
    // A handle that has not moved yet is put on row 1 first, and the caller's handle moves with
    // it. An empty result ends here with nothing logged.
    if (view.fetchPending() && !view.next())
        return Query();

    wxString condition;
    for (const TableColumnDef& column : table.columns()) {
        if (!column.key())
            continue;
        const wxString name = column.displayName();
        if (!view.hasColumn(name)) {
            wxLogError(_("Required column \"%s\" missing from current view.\nThis column "
                         "identifies the record and must exist to perform this operation."),
                       name);
            return Query();
        }
        const wxVariant value = view[name];
        // In SQL a comparison with NULL is not true, so such a condition would find no record.
        if (value.IsNull()) {
            wxLogError(_("Selected record has NULL value in column \"%s\".\nAll selected "
                         "records must contain value in this column to perform this operation."),
                       name);
            return Query();
        }
        if (!condition.empty())
            condition += " AND ";
        // The exception must not leave this method: callers learn of a failure from the empty
        // Query.
        try {
            condition += Literal(name) + "=" + asSqlConst(value, column.type());
        } catch (const platform::NumberNotWritable& e) {
            wxLogError(_("The record cannot be read: %s"), fromUtf8(e.what()));
            return Query();
        }
    }
    wxString sql = "SELECT * FROM " + Literal(table.tableName());
    if (!condition.empty())
        sql += " WHERE " + condition;
    return owner->openQuery(sql);
}

} // namespace tavelon::ui
