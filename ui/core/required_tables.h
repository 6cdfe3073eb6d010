#pragma once

#include "ui/core/database.h"

#include <wx/string.h>

namespace tavelon::ui {

class SqlUnifier;

// The CREATE TABLE statement of a table description in the dialect's types. A column is NOT
// NULL when its quoted name appears in the primary-key text.
wxString createTableStatement(const Database::TableDef& def, const SqlUnifier& unifier);

} // namespace tavelon::ui
