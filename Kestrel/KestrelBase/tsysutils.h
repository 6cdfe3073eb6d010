#pragma once

// Text functions of the class library over UTF-8 text, and the program's one display form of
// numbers, dates and times (Polish conventions, never the machine's locale).

#include "Kestrel/KestrelBase/tdatetime.h"
#include "platform/polish_number.h"

#include <string>
#include <string_view>

namespace tavelon::kestrel {

// The next character of a UTF-8 text at i, and i moved past it; a byte that starts no valid
// sequence stands for itself.
char32_t nextCharacter(std::string_view text, std::size_t& i);
void appendCharacter(std::string& text, char32_t c);
bool isValidUtf8(std::string_view text);

// Equal texts when letter case is ignored, Polish letters included.
bool SameText(std::string_view a, std::string_view b);
// Every letter in capitals, Polish letters included.
std::string AnsiUpperCase(std::string_view text);
// Negative, zero or positive as a comes before, with or after b in Polish alphabetical order
// (ą after a, ł after l, ź and ż after z), letter case ignored.
int AnsiCompareText(std::string_view a, std::string_view b);

// Display forms: dates as yyyy-mm-dd; times as hh:nn:ss. A date or time that is not valid
// gives "". Numbers: FloatToStr, FormatFloat, FormatDecimal and polishDisplayNumber of
// platform/polish_number.h, shared with the dialog library.
std::string DateToStr(const TDateTime& value);
std::string TimeToStr(const TDateTime& value);
std::string DateTimeToStr(const TDateTime& value);
using platform::FloatToStr;
using platform::FormatDecimal;
using platform::FormatFloat;
using platform::polishDisplayNumber;

// The stored form of dates and times, the same in every locale: yyyy-mm-dd, hh:nn:ss (with
// ".zzz" when there are milliseconds) and both joined by a blank. "" for a value that is not
// valid.
std::string storedDate(const TDateTime& value);
std::string storedTime(const TDateTime& value);
std::string storedDateTime(const TDateTime& value);
// Reads a date, a time of day, or a date with a time in the stored form (the hour may have
// one digit, seconds and milliseconds may be left out); not valid for any other text.
TDateTime readStoredDateTime(std::string_view text);

// The class library's date-format letters: y (yy two digits, yyyy four), m and mm (month; after
// an hour, minutes), d and dd, h and hh, n and nn, s and ss, z and zzz; "/" and ":" are the date
// and time separators given; text in '…' or "…" is copied; anything else stands for itself.
// Longer runs of m or d give the two-digit numbers (no names). "" for a value that is not valid.
std::string FormatDateTime(std::string_view format, const TDateTime& value,
                           char dateSeparator = '/', char timeSeparator = ':');

} // namespace tavelon::kestrel
