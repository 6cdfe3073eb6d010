/*
 * Decides when a user form may be confirmed and carries the confirmed entries into the store.
 * okEnabled() is the cheap test while typing; validate() then compares the passwords, lets
 * writeAccount() add or modify the account, and applies the pending memberships to edited_. In add
 * mode edited_ is null until writeAccount() has succeeded, so the account has to come first. With
 * an authentication provider no password is stored: adding copies a picked account, and modifying
 * changes memberships alone.
 */
#include "ui/users/user_edit.h"

#include "ui/users/password_hash.h"
#include "ui/users/user_manager_data_provider.h"

#include <wx/intl.h>

#include <memory>
#include <optional>

namespace tavelon::ui {

// The mode follows from the login and never changes afterwards. In modify mode edited_ can still
// be null, when the store does not know the login, so later methods test the pointer as well.
UserDialogLogic::UserDialogLogic(UserManagerDataProvider& store,
                                 UserManagerDataProvider* authProvider, const wxString& login)
    : store_(store)
    , authProvider_(authProvider)
    , modify_(!login.empty()) {
    if (modify_)
        edited_ = store_.user(login);
}

UserDialogEntries UserDialogLogic::initialEntries() const {
    UserDialogEntries entries;
    if (edited_) {
        entries.login = edited_->login();
        entries.firstName = edited_->firstName();
        entries.lastName = edited_->lastName();
    }
    return entries;
}

const wxArrayString& UserDialogLogic::groupChoices() const {
    return store_.groupList();
}

bool UserDialogLogic::initiallyMember(const wxString& group) const {
    return modify_ && edited_ && edited_->groups().contains(group);
}

wxArrayString UserDialogLogic::sourceGroups() const {
    return authProvider_ ? authProvider_->groupList() : wxArrayString();
}

wxArrayString UserDialogLogic::sourceLogins(const wxString& group) const {
    wxArrayString logins;
    if (!authProvider_)
        return logins;
    if (const UserManagerGroup* source = authProvider_->group(group))
        for (const wxString& login : source->users())
            logins.Add(login);
    return logins;
}

// One typed character in either field ends the keeping: with only the confirmation filled,
// okEnabled() falls through to its last rule and asks for both.
bool UserDialogLogic::storedPasswordKept(const UserDialogEntries& entries) const {
    return modify_ && edited_ && !edited_->password().empty() && entries.password.empty() &&
           entries.confirmation.empty();
}

// Whether the two passwords are equal is not tested here; validate() does that and can tell the
// user why.
bool UserDialogLogic::okEnabled(const UserDialogEntries& entries) const {
    if (authProvider_)
        return modify_ || !entries.providerLogin.empty();
    if (!holdsNonBlank(entries.login))
        return false;
    if (storedPasswordKept(entries))
        return true;
    return holdsNonBlank(entries.password) && holdsNonBlank(entries.confirmation);
}

wxString UserDialogLogic::cutToMaximum(const wxString& text, int maximum) {
    return maximum > 0 ? text.Left(static_cast<size_t>(maximum)) : text;
}

bool UserDialogLogic::writeAccount(const UserDialogEntries& entries) {
    if (modify_ && authProvider_)
        return true; // only memberships change in this form
    wxString password;
    // With a provider this point is reached only when adding. The stored password stays empty
    // then, as logins are checked against the provider.
    if (authProvider_ || storedPasswordKept(entries)) {
        password = authProvider_ ? wxString() : edited_->password();
    } else {
        const std::optional<wxString> hashed = hashPassword(entries.password);
        if (!hashed) {
            showUserError(_("Password Error"), _("The password could not be stored."));
            return false;
        }
        password = *hashed;
    }

    if (modify_) {
        if (!edited_)
            return false;
        const ProviderResult result =
            store_.modifyUser(*edited_, entries.firstName, entries.lastName, password);
        if (!result.ok)
            showUserError(_("User modify"), result.message);
        return result.ok;
    }

    // Picked names never went through the length-limited fields, so they are cut to the store's
    // maximum: with a maximum of 4, "Alexandra" becomes "Alex". An account the provider cannot
    // find is added with empty names.
    std::unique_ptr<UserManagerUser> record;
    if (authProvider_) {
        const UserManagerUser* source = authProvider_->user(entries.providerLogin);
        record = std::make_unique<UserManagerUser>(
            entries.providerLogin,
            cutToMaximum(source ? source->firstName() : wxString(), store_.maxFirstNameLength()),
            cutToMaximum(source ? source->lastName() : wxString(), store_.maxLastNameLength()),
            wxString(), &store_);
    } else {
        record = std::make_unique<UserManagerUser>(entries.login, entries.firstName,
                                                   entries.lastName, password, &store_);
    }
    // addUser() is given the unique_ptr itself and can take the record out of it, so the address
    // is noted before the call.
    UserManagerUser* added = record.get();
    const ProviderResult result = store_.addUser(record);
    if (!result.ok) {
        showUserError(_("User add error"), result.message);
        return false;
    }
    // validate() joins the new user to the marked groups through this pointer.
    edited_ = added;
    return true;
}

bool UserDialogLogic::validate(const UserDialogEntries& entries) {
    if (!authProvider_ && entries.password != entries.confirmation) {
        showUserError(_("Password Error"), _("Given passwords do not match."));
        return false;
    }
    if (!writeAccount(entries))
        return false;
    if (!edited_)
        return true;

    // A failed membership change does not turn the result to false. The account is already
    // written, and a dialog left open in add mode would try to add the same user again on the next
    // OK.
    pending_.apply(
        store_, [&](UserManagerGroup& group) { return store_.addUserToGroup(*edited_, group); },
        [&](UserManagerGroup& group) { return store_.removeUserFromGroup(*edited_, group); },
        _("User modify error"));
    return true;
}

} // namespace tavelon::ui
