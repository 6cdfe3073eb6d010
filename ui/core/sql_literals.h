#pragma once

// SQL constants written in a given dialect: quoted texts and names, numbers, dates, times.

#include "ui/core/field_type.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>
#include <wx/variant.h>

namespace tavelon::ui {

class SqlUnifier;

wxString sqlLiteral(const wxString& text);
wxString Literal(const wxString& name);
// The literals of all items joined by ","; empty for an empty array.
wxString sqlLiteralList(const wxArrayString& items);
// Two decimals, "." as separator, whatever the locale: 1234.5 gives "1234.50". A value that is
// not a finite number is written as the dialect's server reads it ('NaN', 'Infinity',
// '-Infinity' on PostgreSQL); where it has no form for it, or there is no dialect,
// platform::NumberNotWritable is thrown.
wxString sqlNumber(double value, const SqlUnifier* dialect);

// The SQL date format used instead of the dialect's when set (empty: the dialect's).
void setSqlDateFormat(const wxString& format);
// The format in use: the one set, else the dialect's ("%Y%m%d" without a dialect).
wxString sqlDateFormat(const SqlUnifier* dialect);
// The date without quotes, in the format.
wxString sqlDate(const wxDateTime& date, const wxString& format);
// The time without quotes, always "HH:MM:SS".
wxString sqlTime(const wxDateTime& time);

// The value as an SQL constant for a column of this type: "null" for a null value; numbers
// in the C form (currency with two decimals, floats in full, whole numbers without decimals);
// dates and times quoted ("null" for a text that is no date or time); everything else as a
// quoted text. Numbers that are not finite as sqlNumber says (it may throw).
wxString asSqlConst(const wxVariant& value, FieldType type, const wxString& dateFormat,
                    const SqlUnifier* dialect);

} // namespace tavelon::ui
