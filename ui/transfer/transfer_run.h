#pragma once

// What the export and the import runs share: a failure logged as an error and returned, the
// message of a statement that failed (or of the server gone meanwhile), a delimiter's name for
// the debug log.

#include "ui/transfer/export_import.h"

#include <wx/string.h>

namespace tavelon::ui {

class Database;

namespace transfer {

RunResult failure(const wxString& error);

// Told with the server gone: the run's transaction went with it.
inline constexpr const char* kNothingChanged =
    "Przerwano pracę; w bazie danych nic nie zostało zmienione.";

wxString queryError(const wxString& sql, Database& database);

wxString delimiterName(char delimiter);

} // namespace transfer
} // namespace tavelon::ui
