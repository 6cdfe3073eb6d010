#pragma once

// Text and SQL-literal helpers of the main program: quoting, literal lists, number, date and
// time texts for SQL, replacing and splitting, sorting, and the repair of texts kept in
// ISO-8859-2.

#include "Kestrel/KestrelBase/tdatetime.h"
#include "Kestrel/KestrelBase/tstrings.h"

#include <string>

namespace tavelon::kestrel {

// Each true when something was replaced or removed; searches are case-sensitive.
bool replaceFirst(std::string& text, const std::string& searched, const std::string& replacement);
// The replacement must not contain the searched text.
bool replaceAll(std::string& text, const std::string& searched, const std::string& replacement);
bool removeAll(std::string& text, const std::string& searched);
// The part before the first separator; the text keeps what follows it. Without a separator the
// whole text is returned and the text becomes empty.
std::string splitAtFirst(std::string& text, char separator);

// "name" with inner double quotes doubled.
std::string Literal(const std::string& identifier);
// 'text' with inner single quotes doubled.
std::string sqlLiteral(const std::string& text);
// The literals of the lines (upper-cased first when asked) joined by "," without blanks.
std::string sqlLiteralList(const TStringList& lines, bool upper);

// Numbers for SQL. A value that is not a finite number is written as the global connection's
// server reads it ('NaN', 'Infinity', '-Infinity' on PostgreSQL); where the server has no form
// for it, or before any connection, platform::NumberNotWritable is thrown.
// Money and other two-decimal amounts: fixed notation with two decimals and "." (1234.5 gives
// 1234.50), whatever the locale.
std::string sqlNumber(double value);
// Floating-point values with every digit they have ("1234567.891"), "." as separator.
std::string sqlFloat(double value);

// The format of sqlDate in the class library's date letters; "" returns to the dialect's.
void setSqlDateFormat(const std::string& format);
const std::string& sqlDateFormat();
// The date without quotes, in the set format or else in the date format of the global
// connection's dialect (yyyymmdd without a connected one), with "/" as date separator.
std::string sqlDate(const TDateTime& date);
std::string sqlDate(const TDateTime& date, const std::string& format);
// The time without quotes, always hh:nn:ss.
std::string sqlTime(const TDateTime& time);
// The same as SQL string literals: a date or a time always goes into SQL between quotes.
std::string sqlDateLiteral(const TDateTime& date);
std::string sqlTimeLiteral(const TDateTime& time);

// Texts are UTF-8: one that is valid UTF-8 comes back unchanged; one that is not is read as
// ISO-8859-2 (the built-in texts once kept in that code page) and given back as UTF-8.
std::string isoToWin1250(const std::string& text);

// Polish alphabetical order, letter case ignored; equal lines keep their order.
void sortStrings(TStringList& lines);

} // namespace tavelon::kestrel
