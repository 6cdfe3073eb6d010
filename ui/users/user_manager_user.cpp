/*
 * Keeps a user's memberships in step with the groups and decides the user's access. Groups are
 * held by name and looked up through owner_ when needed, so a record without an owner decides by
 * its own entries alone.
 */
#include "ui/users/user_manager_user.h"

#include "ui/users/user_manager_data_provider.h"
#include "ui/users/user_manager_group.h"

namespace tavelon::ui {

UserManagerUser::UserManagerUser(const wxString& login, const wxString& firstName,
                                 const wxString& lastName, const wxString& password,
                                 UserManagerDataProvider* owner)
    : firstName_(firstName)
    , lastName_(lastName)
    , login_(login)
    , password_(password)
    , owner_(owner) {}

// The entries are copied through copyPermissions because the map owns them; the group names are
// copied without linking, so the groups do not learn of the copy.
UserManagerUser::UserManagerUser(const UserManagerUser& other)
    : firstName_(other.firstName_)
    , lastName_(other.lastName_)
    , login_(other.login_)
    , password_(other.password_)
    , permissions_(copyPermissions(other.permissions_))
    , owner_(other.owner_)
    , groups_(other.groups_) {}

UserManagerUser::~UserManagerUser() = default;

// The name goes in before the group is called, so a call back from the group finds it present and
// the recursion ends.
void UserManagerUser::linkGroup(UserManagerGroup& group) {
    if (groups_.insert(group.name()).second)
        group.linkUser(*this);
}

void UserManagerUser::unlinkGroup(UserManagerGroup& group) {
    if (groups_.erase(group.name()))
        group.unlinkUser(*this);
}

void UserManagerUser::setPermission(std::unique_ptr<UserManagerPermission> entry) {
    setPermissionIn(permissions_, std::move(entry));
}

const UserManagerPermission* UserManagerUser::permission(const AccessManagerObject* object) const {
    return permissionIn(permissions_, object);
}

const UserManagerPermission*
UserManagerUser::ownPermission(const AccessManagerObject* object) const {
    return ownPermissionIn(permissions_, object);
}

const UserManagerPermission*
UserManagerUser::effectivePermission(const AccessManagerObject* object) const {
    const UserManagerPermission* result = ownPermission(object);
    if (!object || (result && result->value() == pvDeny) || !owner_)
        return result;
    // No early stop: a later group overrides an earlier one, Deny or Allow.
    for (const wxString& name : groups_) {
        const UserManagerGroup* group = owner_->group(name);
        if (!group)
            continue;
        // A neutral group gives null and leaves the result alone. Own Allow, group A Deny, group B
        // neutral: A's Deny decides; were B Allow, B's would.
        if (const UserManagerPermission* found = group->effectivePermission(object))
            result = found;
    }
    return result;
}

void UserManagerUser::unlinkAll() {
    // Works on a copy, since unlinking erases from groups_ during the loop.
    const NameSet names = groups_;
    for (const wxString& name : names) {
        if (UserManagerGroup* group = owner_ ? owner_->group(name) : nullptr)
            unlinkGroup(*group);
        else
            groups_.erase(name);
    }
}

} // namespace tavelon::ui
