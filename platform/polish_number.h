#pragma once

// The Polish display form of numbers, shared by both editions: a decimal comma and thousands
// grouped by U+00A0, whatever the machine's locale.

#include <cstdint>
#include <string>
#include <string_view>

namespace tavelon::platform {

// A decimal comma and at most 15 significant digits ("1234,5").
std::string FloatToStr(double value);

// The Polish display form of a number given in the stored form (an optional "-", digits, and
// optionally "." with more digits): the whole part grouped by threes with a no-break space
// (U+00A0) and a decimal comma, "-1234567.89" giving "-1 234 567,89"; the decimals are kept
// as given and a minus before zero is dropped. The text alone decides, never the machine's
// locale, and no digit passes through a double. Any other text comes back unchanged.
std::string polishDisplayNumber(std::string_view storedNumber);
// A whole number's Polish display form, as polishDisplayNumber gives it for the number's
// stored form, appended to out without the text of its own.
void appendPolishWholeNumber(std::string& out, std::int64_t number);

// Number formats written the Polish way. A format has up to three sections,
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

} // namespace tavelon::platform
