/*
 * Converts between double and wxString by way of UTF-8, leaving the formatting and parsing to the
 * platform's number functions.
 */
#include "ui/text/number_text.h"

#include "platform/sql_text.h"
#include "platform/wx/wx_utf8.h"

namespace tavelon::ui {

using platform::fromUtf8;
using platform::toUtf8;

wxString doubleToString(double value, int precision) {
    return fromUtf8(precision >= 0 ? platform::fixedNumber(value, precision)
                                   : platform::shortestNumber(value));
}

bool stringToDouble(const wxString& text, double& value) {
    auto number = platform::readNumber(toUtf8(text), false);
    if (!number)
        return false;
    // Reached only after a successful read, so a failed one leaves the caller's value unchanged.
    value = *number;
    return true;
}

} // namespace tavelon::ui
