#pragma once

#include "ui/users/permission.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <memory>

namespace tavelon::ui {

class UserManagerDataProvider;
class UserManagerUser;

// One group of the model: its own permission entries, the groups it belongs to, its member
// groups and its member users, all by name.
class UserManagerGroup {
public:
    UserManagerGroup() = default;
    UserManagerGroup(const wxString& name, const wxString& description,
                     UserManagerDataProvider* owner);
    // The copy has its own entries and the same names; it stands apart from the model, and
    // neither it nor its destruction changes other records.
    UserManagerGroup(const UserManagerGroup& other);
    UserManagerGroup& operator=(const UserManagerGroup&) = delete;
    ~UserManagerGroup();

    const wxString& name() const { return name_; }
    const wxString& description() const { return description_; }
    const PermissionMap& permissions() const { return permissions_; }
    // The groups this group is a member of.
    const NameSet& parentGroups() const { return parentGroups_; }
    // The groups that are members of this group.
    const NameSet& subGroups() const { return subGroups_; }
    const NameSet& users() const { return users_; }
    UserManagerDataProvider* owner() const { return owner_; }

    void setDescription(const wxString& description) { description_ = description; }
    void setOwner(UserManagerDataProvider* owner) { owner_ = owner; }

    // Every link sets both sides and does nothing when already in the wanted state. The records
    // do not refuse a cycle: the store's model operation does, and the decision survives one
    // that stored data brings in.
    void linkUser(UserManagerUser& user);
    void unlinkUser(UserManagerUser& user);
    void linkSubGroup(UserManagerGroup& member);
    void unlinkSubGroup(UserManagerGroup& member);
    void linkParentGroup(UserManagerGroup& container);
    void unlinkParentGroup(UserManagerGroup& container);

    // Replaces the entry for the entry's object; a neutral entry only removes it.
    void setPermission(std::unique_ptr<UserManagerPermission> entry);
    // The own entry for exactly this object, or null.
    const UserManagerPermission* permission(const AccessManagerObject* object) const;
    // The own entry for the object or an object above it (Deny first), or null.
    const UserManagerPermission* ownPermission(const AccessManagerObject* object) const;
    // The entry that decides for the group, or null for neutral: a Deny of the group or of any
    // group it belongs to, at any depth, wins over every Allow.
    const UserManagerPermission* effectivePermission(const AccessManagerObject* object) const;

    // The names of all groups below this one: each direct member group (in name order) followed
    // by those below it that are not listed yet. A direct member group is listed even when an
    // earlier one already brought it in.
    wxArrayString allSubGroups() const;

private:
    friend class UserManagerDataProvider;
    struct Walk;

    const UserManagerPermission* effectivePermission(const AccessManagerObject* object,
                                                     Walk& walk) const;
    wxArrayString allSubGroups(Walk& walk) const;
    // Leaves every user and group of the owner, on both sides, before the model lets the
    // record go.
    void unlinkAll();

    wxString name_;
    wxString description_;
    PermissionMap permissions_;
    NameSet parentGroups_;
    NameSet subGroups_;
    NameSet users_;
    UserManagerDataProvider* owner_ = nullptr;
};

} // namespace tavelon::ui
