/*
 * Turns a failed database operation into the one message the user sees. The wording follows the
 * session's state: a server that could not be reached, a session that ended, or a statement that
 * failed by itself. The state comes either from the Database's record of its last statement or
 * from a caught exception. Ask before running another statement on that Database, since a later
 * one replaces the record.
 */
#include "ui/core/database_failure.h"

#include "platform/odbc/session.h"
#include "platform/server_away.h"
#include "ui/core/database.h"
#include "ui/core/wx_utf8.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/translation.h>

namespace tavelon::ui {

namespace {

// The message part of the newest entry of the error history.
wxString lastMessage(const Database& database) {
    const wxString entry = database.lastError();
    const wxString label = "Error Message = ";
    const std::size_t at = entry.find(label);
    // An entry without the label is returned whole; "Error Message = timeout" gives "timeout".
    return at == wxString::npos ? entry : entry.substr(at + label.length());
}

} // namespace

wxString databaseFailureText(const Database& database, const wxString& failedText,
                             const wxString& notSaved) {
    const std::string detail = lastMessage(database).utf8_string();
    const odbc::SessionFailure failure = database.sessionFailure();
    // The statement itself failed, so notSaved is left out here; an empty detail adds no blank
    // lines.
    if (failure == odbc::SessionFailure::None) {
        wxString text = failedText;
        if (!detail.empty())
            text += "\n\n" + fromUtf8(detail);
        return text;
    }
    if (failure == odbc::SessionFailure::Unreachable)
        return fromUtf8(platform::serverUnreachableMessage(
            odbc::dataSourceName(database.aliasName().utf8_string()), notSaved.utf8_string(),
            detail));
    return lostConnectionText(database, notSaved, fromUtf8(detail));
}

wxString lostConnectionText(const Database& database, const wxString& notSaved,
                            const wxString& driverText) {
    return fromUtf8(
        platform::lostConnectionMessage(odbc::dataSourceName(database.aliasName().utf8_string()),
                                        notSaved.utf8_string(), driverText.utf8_string()));
}

wxString exceptionFailureText(const Database* database, const std::exception_ptr& error) {
    try {
        // Rethrowing is how the stored exception's type is recovered; error must not be null, as
        // rethrowing a null pointer is undefined.
        std::rethrow_exception(error);
    } catch (const odbc::Error& e) {
        const std::string source =
            odbc::dataSourceName(database ? database->aliasName().utf8_string() : std::string());
        switch (e.sessionFailure()) {
        case odbc::SessionFailure::Unreachable:
            return fromUtf8(platform::serverUnreachableMessage(source, "", e.driverMessage()));
        case odbc::SessionFailure::Ended:
            return fromUtf8(platform::lostConnectionMessage(source, "", e.driverMessage()));
        case odbc::SessionFailure::None:
            break;
        }
        return fromUtf8(e.driverMessage());
    } catch (const std::exception& e) {
        return fromUtf8(e.what());
    } catch (...) {
    }
    // Reached only when the thrown object is neither an odbc::Error nor a std::exception.
    return _("Unknown error.");
}

void reportDatabaseFailure(const Database& database, const wxString& failedText,
                           const wxString& notSaved) {
    // The text goes in as an argument, not as the format, because driver messages may contain
    // percent signs.
    wxLogError("%s", databaseFailureText(database, failedText, notSaved));
}

} // namespace tavelon::ui
