#pragma once

// SQL constants in the dialect of the global connection (none before it is made), as
// sql_literals.h writes them.

#include "ui/core/sql_literals.h"

namespace tavelon::ui {

wxString sqlNumber(double value);
// The format in use: the one set, else the global database's dialect format ("%Y%m%d" when
// there is no connection yet).
wxString sqlDateFormat();
// The date without quotes, in the set format or else the global database's dialect format.
wxString sqlDate(const wxDateTime& date);
wxString asSqlConst(const wxVariant& value, FieldType type);
wxString asSqlConst(const wxVariant& value, FieldType type, const wxString& dateFormat);

} // namespace tavelon::ui
