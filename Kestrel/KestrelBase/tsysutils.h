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
// The class library's number formats, written the Polish way: a decimal comma and thousands
// grouped by U+00A0, whatever the machine's locale. A format has up to three sections,
// "positive;negative;zero": the negative section writes the magnitude (no minus of its own),
// the zero section a value that rounds to zero; an empty or missing section falls back to the
// first. In a section "0" is a digit always written, "#" a digit written when needed, the first
// "." marks the decimals, a "," anywhere groups the thousands; text in '...' or "..." and any
// other character is copied, before the number when it stands before the first digit, else
// after it. Rounding is half away from zero on the value's shortest decimal form (15
// significant digits), so 2.675 gives 2,68 with two decimals. An empty format gives FloatToStr.
// Not finite values give "NAN", "INF" and "-INF".
std::string FormatFloat(std::string_view format, double value);
// The same for an exact decimal written with "." ("-1234.505"), never rounded through a
// double; text that is no such number is returned as it is.
std::string FormatDecimal(std::string_view format, std::string_view decimal);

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
