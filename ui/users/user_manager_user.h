#pragma once

#include "ui/users/permission.h"

#include <wx/string.h>

#include <memory>

namespace tavelon::ui {

class UserManagerDataProvider;
class UserManagerGroup;

// One user of the model, with its own permission entries and the names of its groups.
class UserManagerUser {
public:
    UserManagerUser() = default;
    UserManagerUser(const wxString& login, const wxString& firstName, const wxString& lastName,
                    const wxString& password, UserManagerDataProvider* owner);
    // The copy has its own entries and the same group names; it stands apart from the model, and
    // neither it nor its destruction changes the groups.
    UserManagerUser(const UserManagerUser& other);
    UserManagerUser& operator=(const UserManagerUser&) = delete;
    ~UserManagerUser();

    const wxString& firstName() const { return firstName_; }
    const wxString& lastName() const { return lastName_; }
    const wxString& login() const { return login_; }
    // The password in the form the store keeps it.
    const wxString& password() const { return password_; }
    const PermissionMap& permissions() const { return permissions_; }
    UserManagerDataProvider* owner() const { return owner_; }
    const NameSet& groups() const { return groups_; }

    void setFirstName(const wxString& firstName) { firstName_ = firstName; }
    void setLastName(const wxString& lastName) { lastName_ = lastName; }
    void setPassword(const wxString& password) { password_ = password; }
    void setOwner(UserManagerDataProvider* owner) { owner_ = owner; }

    // Both sides of the membership; nothing when already in the wanted state.
    void linkGroup(UserManagerGroup& group);
    void unlinkGroup(UserManagerGroup& group);

    // Replaces the entry for the entry's object; a neutral entry only removes it.
    void setPermission(std::unique_ptr<UserManagerPermission> entry);
    // The own entry for exactly this object, or null.
    const UserManagerPermission* permission(const AccessManagerObject* object) const;
    // The own entry for the object or an object above it (Deny first), or null.
    const UserManagerPermission* ownPermission(const AccessManagerObject* object) const;
    // The entry that decides the user's access, or null for neutral: the own Deny is final;
    // otherwise the last group in name order with a result decides, Allow or Deny; the own Allow
    // counts only when no group has one.
    const UserManagerPermission* effectivePermission(const AccessManagerObject* object) const;

private:
    friend class UserManagerDataProvider;

    // Leaves every group of the owner, on both sides, before the model lets the record go.
    void unlinkAll();

    wxString firstName_;
    wxString lastName_;
    wxString login_;
    wxString password_;
    PermissionMap permissions_;
    UserManagerDataProvider* owner_ = nullptr;
    NameSet groups_;
};

} // namespace tavelon::ui
