#pragma once

// Text functions of the class library over UTF-8 text, and the program's one display form of
// numbers, dates and times (Polish conventions, never the machine's locale).

#include "Kestrel/KestrelBase/tdatetime.h"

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

// Display forms: a decimal comma and at most 15 significant digits ("1234,5"); dates as
// yyyy-mm-dd; times as hh:nn:ss. A date or time that is not valid gives "".
std::string FloatToStr(double value);
std::string DateToStr(const TDateTime& value);
std::string TimeToStr(const TDateTime& value);
std::string DateTimeToStr(const TDateTime& value);

// The Polish display form of a number given in the stored form (an optional "-", digits, and
// optionally "." with more digits): the whole part grouped by threes with a no-break space
// (U+00A0) and a decimal comma, "-1234567.89" giving "-1 234 567,89"; the decimals are kept
// as given and a minus before zero is dropped. The text alone decides, never the machine's
// locale, and no digit passes through a double. Any other text comes back unchanged.
std::string polishDisplayNumber(std::string_view storedNumber);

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
