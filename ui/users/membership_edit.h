#pragma once

#include <wx/string.h>

#include <set>

namespace tavelon::ui {

// Whether the text holds a character that is not white space: what is left once white space
// is cut from its right end. The OK rules of the user and group dialogs ask this; the texts
// themselves are stored as typed.
bool holdsNonBlank(const wxString& text);

// The memberships a dialog is asked to change: the difference between the check marks it
// started with and the current ones, as groups to join and groups to leave, each in ascending
// order of the names.
class PendingMemberships {
public:
    // The mark of the named group was set (checked) or cleared.
    void toggle(const wxString& name, bool checked);

    const std::set<wxString>& joins() const { return joins_; }
    const std::set<wxString>& leaves() const { return leaves_; }

private:
    std::set<wxString> joins_;
    std::set<wxString> leaves_;
};

} // namespace tavelon::ui
