/*
 * Keeps a number edit within a minimum, a maximum and a number of decimals by asking one shared
 * rule about every text, typed or set by code. Numbers go in as formatted text through putText and
 * come back out by parsing the text shown.
 */
#include "ASNumberEdit.h"

#include "Kestrel/KestrelBase/idebug.h"
#include "Kestrel/KestrelSqlGui/restrictedinput.h"

namespace tavelon::kestrel {

TASNumberEdit::TASNumberEdit(wxWindow* parent, wxWindowID id)
    : TASGuardedEdit(parent, id) {}

void TASNumberEdit::SetRestrictions(const TASNumberRestrictions& restrictions) {
    restrictions_.Assign(restrictions);
}

bool TASNumberEdit::FitRestrictions(const std::string& text, bool complete) const {
    return numberFitsRestrictions(restrictions_, text, complete);
}

void TASNumberEdit::setDoubleValue(double value) {
    // The limits are checked against the formatted text, so they apply to the number as it would
    // be shown.
    const std::string formatted = formatRestrictedNumber(value, restrictions_.Precision);
    if (!FitRestrictions(formatted, true)) {
        showInfoBox("Wpisana wartość jest nieprawidłowa.");
        return;
    }
    putText(formatted);
}

double TASNumberEdit::doubleValue() const {
    const std::string shown = text();
    if (shown.empty())
        throw ENotAssigned();
    if (!FitRestrictions(shown, true))
        throw EIncorrect();
    return convertToDouble(shown);
}

double TASNumberEdit::convertToDouble(const std::string& text) {
    return convertPolishNumber(text);
}

std::string TASNumberEdit::refusalReason(const std::string& text) const {
    return numberRefusal(restrictions_, text);
}

void TASNumberEdit::leftAccepted() {
    // An empty edit stays empty; doubleValue would throw ENotAssigned for it.
    if (text().empty())
        return;
    putText(formatRestrictedNumber(doubleValue(), restrictions_.Precision));
}

} // namespace tavelon::kestrel
