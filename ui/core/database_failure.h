#pragma once

// Telling the user once why work on the database stopped.

#include <wx/string.h>

namespace tavelon::ui {

class Database;

// The message for a failed read or write: the lost connection and what was not saved when the
// server went away, else failedText; the driver's text below, after a blank line.
wxString databaseFailureText(const Database& database, const wxString& failedText,
                             const wxString& notSaved = wxString());

// The message for work that met the lost connection itself (an error the caller kept).
wxString lostConnectionText(const Database& database, const wxString& notSaved,
                            const wxString& driverText);

// Shows that message as an error.
void reportDatabaseFailure(const Database& database, const wxString& failedText,
                           const wxString& notSaved = wxString());

} // namespace tavelon::ui
