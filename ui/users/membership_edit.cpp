#include "ui/users/membership_edit.h"

namespace tavelon::ui {

bool holdsNonBlank(const wxString& text) {
    wxString trimmed = text;
    trimmed.Trim(true);
    return !trimmed.empty();
}

void PendingMemberships::toggle(const wxString& name, bool checked) {
    std::set<wxString>& undone = checked ? leaves_ : joins_;
    std::set<wxString>& added = checked ? joins_ : leaves_;
    // Setting a mark that was cleared before (or the reverse) only takes the first change back.
    if (undone.erase(name) == 0)
        added.insert(name);
}

} // namespace tavelon::ui
