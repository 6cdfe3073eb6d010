#pragma once

#include "ui/users/provider_result.h"

#include <wx/string.h>

#include <functional>
#include <set>

namespace tavelon::ui {

class UserManagerDataProvider;
class UserManagerGroup;

// Whether the text holds a character that is not white space: what is left once white space
// is cut from its right end. The OK rules of the user and group dialogs ask this; the texts
// themselves are stored as typed.
bool holdsNonBlank(const wxString& text);

// An error box of the user and group dialogs, through the prompter.
void showUserError(const wxString& caption, const wxString& text);

// The memberships a dialog is asked to change: the difference between the check marks it
// started with and the current ones, as groups to join and groups to leave, each in ascending
// order of the names.
class PendingMemberships {
public:
    // The mark of the named group was set (checked) or cleared.
    void toggle(const wxString& name, bool checked);

    const std::set<wxString>& joins() const { return joins_; }
    const std::set<wxString>& leaves() const { return leaves_; }

    // Makes the changes through the store: `join` for every group to join, then `leave` for
    // every group to leave. A group gone from the store, or a change the store refuses, is
    // shown under the caption and the rest still go ahead.
    using Change = std::function<ProviderResult(UserManagerGroup& group)>;
    void apply(const UserManagerDataProvider& store, const Change& join, const Change& leave,
               const wxString& errorCaption) const;

private:
    std::set<wxString> joins_;
    std::set<wxString> leaves_;
};

} // namespace tavelon::ui
