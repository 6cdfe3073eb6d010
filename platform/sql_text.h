#pragma once

// SQL quoting, locale-free number texts and UTF-8 lengths shared by the program and the dialog
// library.

#include <optional>
#include <string>
#include <string_view>

namespace tavelon::platform {

// "name" with inner double quotes doubled: an identifier that can never end early.
std::string quoteIdentifier(std::string_view name);

// 'text' with inner single quotes doubled.
std::string quoteText(std::string_view text);

// The number with exactly this many decimals, "." as separator, no grouping, whatever the
// locale: fixedNumber(1234.5, 2) is "1234.50".
std::string fixedNumber(double value, int decimals);

// The shortest text that reads back as the same double, in plain digits from 0.0001 up to
// 1e16 ("0.1", "1234567.5", "1000000") and with an exponent beyond ("1e-07", "1e+20").
std::string shortestNumber(double value);

// Reads a number written with "." or "," as decimal separator, after optional leading blanks
// and "+". With whole set, nothing may follow the number; otherwise what follows is ignored.
std::optional<double> readNumber(std::string_view text, bool whole = true);

// Characters, not bytes, of a UTF-8 text: Polish letters count one each.
std::size_t characterCount(std::string_view utf8);

} // namespace tavelon::platform
