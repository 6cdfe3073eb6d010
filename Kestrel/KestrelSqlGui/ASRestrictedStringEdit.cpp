/*
 * Checks text against the edit's own copy of a length range and a character class.
 */
#include "ASRestrictedStringEdit.h"

#include "Kestrel/KestrelSqlGui/restrictedinput.h"

namespace tavelon::kestrel {

TASRestrictedStringEdit::TASRestrictedStringEdit(wxWindow* parent, wxWindowID id)
    : TASRestrictedEdit(parent, id) {}

void TASRestrictedStringEdit::setRestrictions(const TASStringRestrictions& restrictions) {
    // Text already in the edit is not rechecked here; the new limits count from the next check on.
    restrictions_.setMinLength(restrictions.minLength());
    restrictions_.setMaxLength(restrictions.maxLength());
    restrictions_.setCharRestrictions(restrictions.charRestrictions());
}

bool TASRestrictedStringEdit::FitRestrictions(const std::string& text, bool complete) const {
    return stringFitsRestrictions(restrictions_, text, complete);
}

} // namespace tavelon::kestrel
