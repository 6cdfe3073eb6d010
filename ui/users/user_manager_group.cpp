/*
 * Keeps one group's permission entries and its links to users, subgroups and containers, and
 * answers questions that depend on the nesting. Links are sets of names, and a link call changes
 * its own set before telling the partner to do the same. Names become records only through the
 * owner, so without one the nesting is not followed. Permission questions climb to the containers
 * and listings descend to the subgroups, each with one Walk shared by the whole recursion.
 */
#include "ui/users/user_manager_group.h"

#include "ui/users/user_manager_data_provider.h"
#include "ui/users/user_manager_user.h"

#include <map>

namespace tavelon::ui {

// One walk along the nesting of groups. A group met again while its own answer is still being
// worked out adds nothing, so a cycle that stored data brings in ends the walk instead of the
// stack; a group answered once in the walk gives the same answer again.
struct UserManagerGroup::Walk {
    // Names on the path from the starting group to the current one; each is taken out again when
    // its answer is complete.
    NameSet open;
    // A null value is an answer too: the group was worked out and has no entry to offer.
    std::map<wxString, const UserManagerPermission*> decided;
    std::map<wxString, wxArrayString> listed;
};

UserManagerGroup::UserManagerGroup(const wxString& name, const wxString& description,
                                   UserManagerDataProvider* owner)
    : name_(name)
    , description_(description)
    , owner_(owner) {}

// Entries are duplicated and links are copied as names, but the partners are not told. The copy is
// not in the owner's map, so a lookup by its name still finds the record held there.
UserManagerGroup::UserManagerGroup(const UserManagerGroup& other)
    : name_(other.name_)
    , description_(other.description_)
    , permissions_(copyPermissions(other.permissions_))
    , parentGroups_(other.parentGroups_)
    , subGroups_(other.subGroups_)
    , users_(other.users_)
    , owner_(other.owner_) {}

// Undoes no links, so destroying a copy leaves the real group's partners alone. A group leaving
// the model needs unlinkAll first.
UserManagerGroup::~UserManagerGroup() = default;

// The user is told only when the login was new to the set, which ends the exchange if the user
// links back.
void UserManagerGroup::linkUser(UserManagerUser& user) {
    if (users_.insert(user.login()).second)
        user.linkGroup(*this);
}

void UserManagerGroup::unlinkUser(UserManagerUser& user) {
    if (users_.erase(user.login()))
        user.unlinkGroup(*this);
}

// A.linkSubGroup(B) puts B into A's set, B then puts A into its own and calls A again, and that
// second insert reports the name as present and stops. Starting from linkParentGroup gives the
// same result.
void UserManagerGroup::linkSubGroup(UserManagerGroup& member) {
    if (subGroups_.insert(member.name()).second)
        member.linkParentGroup(*this);
}

// Works in the same way with erase, which returns 1 the first time and 0 when the call comes back.
void UserManagerGroup::unlinkSubGroup(UserManagerGroup& member) {
    if (subGroups_.erase(member.name()))
        member.unlinkParentGroup(*this);
}

void UserManagerGroup::linkParentGroup(UserManagerGroup& container) {
    if (parentGroups_.insert(container.name()).second)
        container.linkSubGroup(*this);
}

void UserManagerGroup::unlinkParentGroup(UserManagerGroup& container) {
    if (parentGroups_.erase(container.name()))
        container.unlinkSubGroup(*this);
}

void UserManagerGroup::setPermission(std::unique_ptr<UserManagerPermission> entry) {
    setPermissionIn(permissions_, std::move(entry));
}

const UserManagerPermission* UserManagerGroup::permission(const AccessManagerObject* object) const {
    return permissionIn(permissions_, object);
}

const UserManagerPermission*
UserManagerGroup::ownPermission(const AccessManagerObject* object) const {
    return ownPermissionIn(permissions_, object);
}

const UserManagerPermission*
UserManagerGroup::effectivePermission(const AccessManagerObject* object) const {
    // Each question needs a new walk, because answers are stored by group name alone and hold for
    // one object only.
    Walk walk;
    return effectivePermission(object, walk);
}

// The group's own deny is final. Otherwise containers are asked, a deny among them wins at once,
// and an allow replaces the group's own entry. With an own allow, one container without an answer
// and one that denies, the first is skipped and the deny is returned.
const UserManagerPermission*
UserManagerGroup::effectivePermission(const AccessManagerObject* object, Walk& walk) const {
    if (const auto done = walk.decided.find(name_); done != walk.decided.end())
        return done->second;
    if (!walk.open.insert(name_).second)
        return nullptr;
    const UserManagerPermission* result = ownPermission(object);
    if (object && owner_ && !(result && result->value() == pvDeny)) {
        for (const wxString& name : parentGroups_) {
            const UserManagerGroup* container = owner_->group(name);
            const UserManagerPermission* found =
                container ? container->effectivePermission(object, walk) : nullptr;
            if (!found)
                continue;
            // When several containers allow, the entry returned is the one met last.
            result = found;
            if (found->value() == pvDeny)
                break;
        }
    }
    walk.open.erase(name_);
    walk.decided.emplace(name_, result);
    return result;
}

wxArrayString UserManagerGroup::allSubGroups() const {
    Walk walk;
    return allSubGroups(walk);
}

// Goes depth first. If A holds B and C, and both hold D, the result is B, D, C: D arrives with B,
// and C's answer brings it again but it is skipped.
wxArrayString UserManagerGroup::allSubGroups(Walk& walk) const {
    if (const auto done = walk.listed.find(name_); done != walk.listed.end())
        return done->second;
    if (!walk.open.insert(name_).second)
        return {};
    wxArrayString names;
    for (const wxString& name : subGroups_) {
        names.Add(name);
        // A name without a record is still listed, but nothing below it can be reached.
        const UserManagerGroup* member = owner_ ? owner_->group(name) : nullptr;
        if (!member)
            continue;
        for (const wxString& below : member->allSubGroups(walk))
            if (names.Index(below, true) == wxNOT_FOUND)
                names.Add(below);
    }
    walk.open.erase(name_);
    walk.listed.emplace(name_, names);
    return names;
}

// Each loop runs over a copy of the set, because the unlink calls erase from the set itself and
// would invalidate the iteration.
void UserManagerGroup::unlinkAll() {
    // Names without a record of the owner are simply dropped.
    for (const wxString& login : NameSet(users_)) {
        if (UserManagerUser* user = owner_ ? owner_->user(login) : nullptr)
            unlinkUser(*user);
        else
            users_.erase(login);
    }
    for (const wxString& name : NameSet(subGroups_)) {
        if (UserManagerGroup* member = owner_ ? owner_->group(name) : nullptr)
            unlinkSubGroup(*member);
        else
            subGroups_.erase(name);
    }
    for (const wxString& name : NameSet(parentGroups_)) {
        if (UserManagerGroup* container = owner_ ? owner_->group(name) : nullptr)
            unlinkParentGroup(*container);
        else
            parentGroups_.erase(name);
    }
}

} // namespace tavelon::ui
