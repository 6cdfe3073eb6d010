#pragma once

#include "ui/users/membership_edit.h"

#include <wx/arrstr.h>
#include <wx/string.h>

namespace tavelon::ui {

class UserManagerDataProvider;
class UserManagerGroup;

// The groups a group may be offered to join: all groups of the store but the group itself and
// every group below it at any depth, in the store's order. All of them for no group.
wxArrayString groupChoicesFor(const UserManagerDataProvider& store, const UserManagerGroup* group);

// Everything the group dialog decides, without its window: the form, the OK rule, the group
// choices with their first marks, the pending memberships and the validation sequence over the
// store. Messages go through the prompter.
class GroupDialogLogic {
public:
    // An empty name: add mode; otherwise modify mode for that group of the store.
    GroupDialogLogic(UserManagerDataProvider& store, const wxString& name);

    bool modifyMode() const { return modify_; }
    // The group being modified, or in add mode the one the last successful OK added.
    UserManagerGroup* editedGroup() const { return edited_; }

    // The dialog's own copy of the choices.
    const wxArrayString& groupChoices() const { return choices_; }
    // Whether the choice starts marked: the edited group belongs to it.
    bool initiallyMember(const wxString& group) const;
    PendingMemberships& pending() { return pending_; }
    const PendingMemberships& pending() const { return pending_; }

    bool okEnabled(const wxString& name) const { return holdsNonBlank(name); }

    // Makes the change: the group first, then the joins, then the leaves, each set in ascending
    // order. False (the dialog stays open) when the group could not be written; a failed
    // membership change is reported and the rest goes on.
    bool validate(const wxString& name, const wxString& description);

private:
    UserManagerDataProvider& store_;
    bool modify_;
    UserManagerGroup* edited_ = nullptr;
    wxArrayString choices_;
    PendingMemberships pending_;
};

} // namespace tavelon::ui
