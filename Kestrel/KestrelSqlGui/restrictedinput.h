#pragma once

// The rules of the restricted input controls, apart from any window: what a number edit, a text
// edit and a completing combo box accept, how a number edit shows its value, and where the caret
// stands after an edit. Numbers are read and written the Polish way (decimal comma, thousands
// grouped by U+00A0), never through the machine's locale.

#include "Kestrel/KestrelBase/ASRestrictions.h"
#include "Kestrel/KestrelBase/texception.h"
#include "platform/utf8_text.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavelon::kestrel {

// Whether a number edit may hold the text. While typing (complete false) only its form counts;
// complete, the whole value must lie within Min and Max. A
// decimal comma only with Precision > 0, at most Precision decimals, a minus sign only first
// (complete, only when Min < 0), no leading zeros; grouping blanks (U+00A0 or a plain blank) are
// ignored. An empty text passes.
bool numberFitsRestrictions(const TASNumberRestrictions& restrictions, std::string_view text,
                            bool complete);

// Why a number edit may not keep the text it is left with: "nie może być ujemna", "nie może
// być mniejsza niż 1,00", "nie jest liczbą" and the like, to follow "wartość" in a message;
// "" when the text fits the restrictions completely.
std::string numberRefusal(const TASNumberRestrictions& restrictions, std::string_view text);

// The number in a text written the Polish way: grouping blanks dropped, a decimal comma, an
// optional leading minus. Anything else raises EConvertError.
double convertPolishNumber(std::string_view text);

// The number as a number edit shows it: grouped thousands and exactly `precision` decimals,
// rounded (1234.5 with 2 gives "1 234,50" with U+00A0).
std::string formatRestrictedNumber(double value, int precision);

// Whether a text edit may hold the text: lengths in characters (the minimum only when
// complete), letters of any alphabet (Polish ones included) and the digits 0 to 9 as the
// character class asks. An empty text passes.
bool stringFitsRestrictions(const TASStringRestrictions& restrictions, std::string_view text,
                            bool complete);

// The entry a typed prefix completes to: the first entry for an empty prefix ("" for no
// entries), else the shortest entry beginning with exactly that prefix (letter case counts),
// the first of equal length; "" when none does.
std::string comboCompletion(const std::vector<std::string>& entries, std::string_view prefix);

// The index of the first entry equal to the text, letter case ignored (Polish letters
// included); -1 when none is.
int comboEntryIndex(const std::vector<std::string>& entries, std::string_view text);

// The first `characters` characters of a UTF-8 text (all of it when shorter).
std::string characterPrefix(std::string_view text, std::size_t characters);
using platform::characterCount;

// Where the caret stands, in characters, after one edit turned `before` (its selection or caret
// starting at `selectionStart`) into `after`: behind what was typed or pasted, or where the
// deleted characters were.
std::size_t caretAfterEdit(std::string_view before, std::size_t selectionStart,
                           std::string_view after);

} // namespace tavelon::kestrel
