#pragma once

// The rules of a number entry, without any window: the scan of the typed text, the check while
// typing, the full check, and the key filter built on them. Both "." and "," are the decimal
// separator; numbers are read the same whatever the machine's locale.

#include "ui/core/unit_def.h"

#include <wx/string.h>

namespace tavelon::ui {

// What the scan collected from a text; the sign and the separator are not stored as digits.
struct NumberScan {
    bool separator = false;
    bool sign = false;
    wxString integerDigits;
    wxString fractionDigits;
};

// Scans the text character by character into scan (which must start empty). False when a
// character refuses the text: a "-" that is not first or is not allowed by a lowest value of 0
// or more, a second separator or any separator at a precision of 0 or less, a leading zero
// followed by a digit, any other character, or more fraction digits than a precision of 0 or
// more allows. An empty text passes.
bool scanNumber(const wxString& text, const NumberRestrictions& limits, NumberScan& scan);

// The check while typing: only the integer part, against the bound on the side of the sign.
// A lone sign passes; a separator before any integer digit does not.
bool numberAcceptedWhileTyping(const NumberScan& scan, const NumberRestrictions& limits);

// The full check: the whole number within both bounds, inclusive. A lone sign or separator and
// a separator without fraction digits are refused; the empty text passes.
bool numberAcceptedWhole(const NumberScan& scan, const NumberRestrictions& limits);

// Whether a typed key may reach an entry holding current: the candidate is current with the
// character appended and scanned: its form counts, its limits wait for the full check, and a
// leading minus always passes.
// unicodeKey is the typed character, 0 for a key without one; such keys and control characters
// (below 32, 127) always pass.
bool numberKeyAccepted(const NumberRestrictions& limits, const wxString& current, int unicodeKey);

// The scan and the full check of the whole text.
bool numberTextValid(const NumberRestrictions& limits, const wxString& text);

// Why the full check refuses the text, to follow "the value" in a message ("cannot be negative"
// and the like, translated); "" when it passes.
wxString numberRefusal(const NumberRestrictions& limits, const wxString& text);

// What a number entry's text stands for.
struct NumberReading {
    enum Kind { Empty, Number, Unreadable };
    Kind kind = Empty;
    double value = 0;
};

// The whole text read as a number with "," or "." as decimal separator, whatever LC_NUMERIC
// says: Empty for the empty text, Unreadable for anything that is not one finite number.
NumberReading readNumberText(const wxString& text);

} // namespace tavelon::ui
