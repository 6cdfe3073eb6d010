#pragma once

// Telling the user once why work on the database stopped.

#include <wx/string.h>

#include <exception>

namespace tavelon::ui {

class Database;

// The message for a failed read or write: the lost connection and what was not saved when the
// server went away, else failedText; the driver's text below, after a blank line.
wxString databaseFailureText(const Database& database, const wxString& failedText,
                             const wxString& notSaved = wxString());

// The message for work that met the lost connection itself (an error the caller kept).
wxString lostConnectionText(const Database& database, const wxString& notSaved,
                            const wxString& driverText);

// The message for work that ended with an exception rather than a failure it kept: one of the
// driver's that says the session is over or could not begin as the lost or unreachable server
// of database (null: of no name), the driver's text below; any other as its own text.
wxString exceptionFailureText(const Database* database, const std::exception_ptr& error);

// Shows that message as an error.
void reportDatabaseFailure(const Database& database, const wxString& failedText,
                           const wxString& notSaved = wxString());

} // namespace tavelon::ui
