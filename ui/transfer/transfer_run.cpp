/*
 * Turns what went wrong in a transfer run into a logged result or a message, telling a statement
 * that failed apart from a lost session.
 */
#include "ui/transfer/transfer_run.h"

#include "platform/odbc/odbc_error.h"
#include "ui/core/database.h"
#include "ui/core/database_failure.h"
#include "ui/core/wx_utf8.h"

#include <wx/intl.h>
#include <wx/log.h>

namespace tavelon::ui::transfer {

RunResult failure(const wxString& error) {
    wxLogError("%s", error);
    RunResult result;
    result.error = error;
    return result;
}

wxString queryError(const wxString& sql, Database& database) {
    // The statement was right; the server went away.
    if (database.sessionFailure() != odbc::SessionFailure::None)
        return databaseFailureText(database, wxString(), fromUtf8(kNothingChanged));
    // Reached only while the session still stands, so the statement itself is shown with the
    // database's last error beneath it.
    return wxString::Format(_("Error executing query:\n%s\n%s"), sql, database.lastError());
}

wxString delimiterName(char delimiter) {
    switch (delimiter) {
    case '\t':
        return "tab";
    case ',':
        return "comma";
    case ';':
        return "semicolon";
    default:
        return wxString::Format("'%c'", delimiter);
    }
}

} // namespace tavelon::ui::transfer
