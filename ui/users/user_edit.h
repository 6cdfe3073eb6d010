#pragma once

#include "ui/users/membership_edit.h"

#include <wx/arrstr.h>
#include <wx/string.h>

namespace tavelon::ui {

class UserManagerDataProvider;
class UserManagerUser;

// What the user dialog holds in its fields when OK is asked about or pressed.
struct UserDialogEntries {
    wxString login;
    wxString firstName;
    wxString lastName;
    wxString password;
    wxString confirmation;
    // With an authentication provider: the account picked in the login list ("" for none).
    wxString providerLogin;
};

// Everything the user dialog decides, without its window: the form, the OK rule, the group
// choices with their first marks, the pending memberships and the validation sequence over
// the store. Messages go through the prompter.
//
// A stored password is never shown: in modify mode both password fields start empty, and for
// a user who has a password an empty pair keeps it as stored. A typed password is hashed
// before it reaches a record.
class UserDialogLogic {
public:
    // An empty login: add mode; otherwise modify mode for that user of the store.
    UserDialogLogic(UserManagerDataProvider& store, UserManagerDataProvider* authProvider,
                    const wxString& login);

    bool modifyMode() const { return modify_; }
    bool withProvider() const { return authProvider_ != nullptr; }
    // The user being modified, or in add mode the one the last successful OK added.
    UserManagerUser* editedUser() const { return edited_; }

    // What the fields start with in modify mode; the password fields start empty.
    UserDialogEntries initialEntries() const;

    // The store's sorted group names, offered as memberships; the list is the store's own.
    const wxArrayString& groupChoices() const;
    // Whether the choice starts marked: the edited user belongs to it.
    bool initiallyMember(const wxString& group) const;
    PendingMemberships& pending() { return pending_; }
    const PendingMemberships& pending() const { return pending_; }

    // The groups of the authentication provider, and the logins of the direct members of one
    // of them in ascending order.
    wxArrayString sourceGroups() const;
    wxArrayString sourceLogins(const wxString& group) const;

    bool okEnabled(const UserDialogEntries& entries) const;

    // Makes the change: the account first, then the joins, then the leaves, each set in
    // ascending order. False (the dialog stays open) when the passwords differ or the account
    // could not be written; a failed membership change is reported and the rest goes on.
    bool validate(const UserDialogEntries& entries);

    // The name as the store may take it: cut to its maximum, whole for 0 or -1.
    static wxString cutToMaximum(const wxString& text, int maximum);

private:
    bool writeAccount(const UserDialogEntries& entries);
    bool storedPasswordKept(const UserDialogEntries& entries) const;

    UserManagerDataProvider& store_;
    UserManagerDataProvider* authProvider_;
    bool modify_;
    UserManagerUser* edited_ = nullptr;
    PendingMemberships pending_;
};

} // namespace tavelon::ui
