/*
 * Turns the result of a statement into rows of texts for a callback, and completes a failure
 * message with the send's own closing sentence. readRows words no message itself: its caller
 * answers a false with readFailed, as sendCommissions does.
 */
#include "ui/stocktaking/collector_send_parts.h"

#include "platform/odbc/connection.h"
#include "platform/odbc/cursor.h"
#include "platform/odbc/odbc_error.h"
#include "platform/odbc/statement.h"
#include "ui/core/database.h"
#include "ui/core/database_failure.h"
#include "ui/core/wx_utf8.h"

#include <string_view>

namespace tavelon::ui::sending {

void readFailed(const wxString& what, Database& database) {
    reportDatabaseFailure(database, what, fromUtf8("Nic nie zostało wysłane do urządzenia."));
}

bool readRows(Database& database, const wxString& sql, const std::vector<odbc::Value>& params,
              const std::function<void(const Texts&)>& row, RowsRead read) {
    return database.useConnection([&](odbc::Connection& connection) {
        odbc::Statement statement(connection);
        statement.setWholeResult(read == RowsRead::whole);
        statement.executeDirect(toUtf8(sql), params);
        // Thrown inside useConnection, so that it ends like a failure of the driver, with readRows
        // answering false.
        if (!statement.hasResultSet())
            throw odbc::Error("24000", 0, "the statement gives no rows");
        odbc::Cursor cursor = statement.cursor(blockRows);
        const std::size_t columns = cursor.columnCount();
        for (std::size_t c = 0; c < columns; ++c)
            cursor.setCellType(c, odbc::CellType::Text);
        // One buffer serves all the rows, so the callback must copy what it keeps.
        Texts texts(columns);
        while (cursor.next()) {
            for (std::size_t c = 0; c < columns; ++c) {
                const odbc::CellView cell = cursor.cell(c);
                // NULL is assigned as empty text, or the previous row's value would stay.
                texts[c].assign(cell.isNull() ? std::string_view() : cell.text);
            }
            row(texts);
        }
    });
}

} // namespace tavelon::ui::sending
