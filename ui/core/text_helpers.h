#pragma once

// The dialog library's SQL and text helpers: literals, numbers, dates and times for SQL, the
// escape format of delimited export and import, HTML escaping, versions, base64 and code pages.

#include "field_type.h"

#include <wx/arrstr.h>
#include <wx/datetime.h>
#include <wx/string.h>
#include <wx/variant.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::ui {

class SqlUnifier;

wxString sqlLiteral(const wxString& text);
wxString Literal(const wxString& name);
// The literals of all items joined by ","; empty for an empty array.
wxString sqlLiteralList(const wxArrayString& items);
// Two decimals, "." as separator, whatever the locale: 1234.5 gives "1234.50". A value that is
// not a finite number is written as the global connection's server reads it ('NaN', 'Infinity',
// '-Infinity' on PostgreSQL); where it has no form for it, or there is no connection,
// platform::NumberNotWritable is thrown.
wxString sqlNumber(double value);

// The SQL date format used instead of the dialect's when set (empty: the dialect's).
void setSqlDateFormat(const wxString& format);
// The format in use: the one set, else the global database's dialect format ("%Y%m%d" when
// there is no connection yet).
wxString sqlDateFormat();
// The date without quotes, in the set format or else the global database's dialect format.
wxString sqlDate(const wxDateTime& date);
wxString sqlDate(const wxDateTime& date, const wxString& format);
// The time without quotes, always "HH:MM:SS".
wxString sqlTime(const wxDateTime& time);

// The value as an SQL constant for a column of this type: "null" for a null value; numbers
// in the C form (currency with two decimals, floats in full, whole numbers without decimals);
// dates and times quoted ("null" for a text that is no date or time); everything else as a
// quoted text. Numbers that are not finite as sqlNumber says (it may throw).
wxString asSqlConst(const wxVariant& value, FieldType type);
wxString asSqlConst(const wxVariant& value, FieldType type, const wxString& dateFormat);

// The escape format of delimited files: tab, line feed, carriage return and backslash as
// \t \n \r \\, printable characters as they are, any other byte as \xhh. An escaped text never
// holds a tab or a line break, and unescaping gives back every byte exactly.
std::string escape_string(const std::string& bytes);
// A backslash that starts no known escape is kept with what follows it: nothing is lost.
std::string unescape_string(const std::string& text);
wxString escape_string(const wxString& text);
wxString unescape_string(const wxString& text);

// "<", ">" and "&" as entities; nothing else changes.
wxString escape_string_html(const wxString& text);

// The local code is UTF-8: both directions check the bytes and put "?" in place of every byte
// that is not part of a valid UTF-8 character (platform::repairedUtf8).
std::string local_to_utf8(std::string_view bytes);
std::string utf8_to_local(std::string_view bytes);
// UTF-8 to an 8-bit code page of a file or device (an iconv name such as "CP1250") and back;
// a character the code page cannot hold becomes "?" (platform::utf8ToCodePage). An unknown
// code page throws platform::UnknownCodePage.
std::string utf8ToCodePage(std::string_view utf8, const char* codePage);
std::string codePageToUtf8(std::string_view bytes, const char* codePage);

// The number in the C form: fixed with that many decimals, or with a negative precision the
// shortest text that reads back as the same number.
wxString doubleToString(double value, int precision);
// Reads a number ("." or ","; text after the number is ignored): false when there is none.
bool stringToDouble(const wxString& text, double& value);

// major.minor.release with an optional suffix after the first "-", compared on the numbers.
class Version {
public:
    Version() = default;
    explicit Version(const wxString& text);

    long majorNumber() const { return major_; }
    long minorNumber() const { return minor_; }
    long releaseNumber() const { return release_; }
    const wxString& suffix() const { return suffix_; }

    wxString toString() const;
    // This minus other on the first number that differs; 0 when the three are equal.
    long compare(const Version& other) const;

    bool operator==(const Version& o) const { return compare(o) == 0; }
    bool operator!=(const Version& o) const { return compare(o) != 0; }
    bool operator<(const Version& o) const { return compare(o) < 0; }
    bool operator>(const Version& o) const { return compare(o) > 0; }
    bool operator<=(const Version& o) const { return compare(o) <= 0; }
    bool operator>=(const Version& o) const { return compare(o) >= 0; }

private:
    long major_ = 0;
    long minor_ = 0;
    long release_ = 0;
    wxString suffix_;
};

// Standard base64 with CR LF after every 72 characters written.
std::string base64Encode(const std::uint8_t* bytes, std::size_t length);
std::vector<std::uint8_t> base64Decode(std::string_view text);

} // namespace tavelon::ui
