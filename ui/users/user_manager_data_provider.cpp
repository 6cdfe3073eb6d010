/*
 * Keeps the in-memory users, groups and permissions in step with a concrete store, and answers
 * access questions from them. A change first passes the checks made here, then a store call, and
 * only an ok result lets the maps, the name lists and the links between records follow. The two
 * name lists repeat the keys of their maps, so code that adds or erases a record must touch both.
 * Loading takes a shorter path that fills the model without storage or log. Teardown unlinks
 * records before destroying them, since they find each other by name through this object.
 */
#include "ui/users/user_manager_data_provider.h"

#include <wx/intl.h>
#include <wx/log.h>

namespace tavelon::ui {

namespace {

// Appends and then sorts the whole list, so "bob" added to "anna", "carl" ends up between them.
// Nothing here looks for duplicates: callers come here only after the map has taken the name as a
// new key.
void insertSorted(wxArrayString& list, const wxString& name) {
    list.Add(name);
    list.Sort();
}

// The search is case-sensitive, so removing "Bob" leaves "bob" alone. A name that is not in the
// list changes nothing.
void removeName(wxArrayString& list, const wxString& name) {
    const int at = list.Index(name, true);
    if (at != wxNOT_FOUND)
        list.RemoveAt(at);
}

// Uses find because operator[] would insert an empty entry for an unknown name. The pointer
// returned is borrowed from the map and is null when the name is unknown.
template <class Map>
auto* recordOf(const Map& map, const wxString& name) {
    const auto found = map.find(name);
    return found == map.end() ? nullptr : found->second.get();
}

// Builds the answer for a request turned down here, before any store call was made.
ProviderResult refused(const wxString& message) {
    return ProviderResult{message, false};
}

// One line of the debug log for each change of the users and groups stored: what changed and
// whose, never a password.
void logChange(const wxString& line) {
    // The text goes in as an argument of "%s" and not as the format itself, so a percent sign in a
    // login or description is printed as it stands.
    wxLogGeneric(wxLOG_Debug, "Users: %s", line);
}

} // namespace

UserManagerDataProvider::UserManagerDataProvider() = default;

// The model is emptied here, while both maps still exist, because a group's unlinkAll looks up its
// partners in them through the owner pointer.
UserManagerDataProvider::~UserManagerDataProvider() {
    clear();
}

// Like the five methods below, this answers 0 for no limit until a concrete store overrides it.
// addUser, modifyUser and their group counterparts do not consult these values.
int UserManagerDataProvider::maxLoginLength() const {
    return 0;
}
int UserManagerDataProvider::maxFirstNameLength() const {
    return 0;
}
int UserManagerDataProvider::maxLastNameLength() const {
    return 0;
}
int UserManagerDataProvider::maxPasswordLength() const {
    return 0;
}
int UserManagerDataProvider::maxGroupNameLength() const {
    return 0;
}
int UserManagerDataProvider::maxDescriptionLength() const {
    return 0;
}

// The checks run from cheap to costly: a null pointer, a login already in the map, then storage.
// Until the move near the end the caller's pointer still owns the record, so an early return
// leaves it there unchanged.
ProviderResult UserManagerDataProvider::addUser(std::unique_ptr<UserManagerUser>& user) {
    if (!user)
        return refused(_("No user was given"));
    if (users_.contains(user->login()))
        return refused(_("Selected login name is used already"));
    ProviderResult result = storeAddUser(*user);
    if (!result.ok)
        return result;
    // A copy, because the record is moved away below while the list still needs its login.
    const wxString login = user->login();
    logChange(
        wxString::Format("user \"%s\" added (%s %s)", login, user->firstName(), user->lastName()));
    // Must come before the move, which leaves the caller's pointer empty.
    user->setOwner(this);
    users_.emplace(login, std::move(user));
    insertSorted(loginList_, login);
    return result;
}

// The login itself cannot be changed here. It is the key of the map, an entry of the login list
// and the name under which groups hold their members.
ProviderResult UserManagerDataProvider::modifyUser(const UserManagerUser& record,
                                                   const wxString& firstName,
                                                   const wxString& lastName,
                                                   const wxString& password) {
    ProviderResult result = storeModifyUser(record, firstName, lastName, password);
    if (!result.ok)
        return result;
    // Logged before the setters run: when the caller passes the model's own record, the password
    // comparison would find no difference afterwards. Only the fact of a new password is written.
    logChange(wxString::Format("user \"%s\" changed (%s %s%s)", record.login(), firstName, lastName,
                               password != record.password() ? ", password changed" : ""));
    // The model's record of that login, also when the caller holds a copy.
    if (UserManagerUser* held = user(record.login())) {
        held->setFirstName(firstName);
        held->setLastName(lastName);
        held->setPassword(password);
    }
    return result;
}

// Storage is asked even for a login the model does not hold, and its answer is returned either
// way.
ProviderResult UserManagerDataProvider::removeUser(const wxString& login) {
    ProviderResult result = storeRemoveUser(login);
    if (!result.ok)
        return result;
    logChange(wxString::Format("user \"%s\" removed", login));
    if (const auto found = users_.find(login); found != users_.end()) {
        // Groups hold their members by login, not by pointer. A link left behind would make a
        // later user with the same login a member at once.
        found->second->unlinkAll();
        users_.erase(found);
    }
    removeName(loginList_, login);
    return result;
}

// Follows the same order as addUser: null check, name check, storage, and only then the transfer
// of ownership.
ProviderResult UserManagerDataProvider::addGroup(std::unique_ptr<UserManagerGroup>& group) {
    if (!group)
        return refused(_("No group was given"));
    if (groups_.contains(group->name()))
        return refused(_("Selected group name is used already"));
    ProviderResult result = storeAddGroup(*group);
    if (!result.ok)
        return result;
    // Copied for the list, since the group is moved into the map before the list is updated.
    const wxString name = group->name();
    logChange(wxString::Format("group \"%s\" added (%s)", name, group->description()));
    group->setOwner(this);
    groups_.emplace(name, std::move(group));
    insertSorted(groupList_, name);
    return result;
}

// Only the description can change, because the name is the key of the map and is what other groups
// and users refer to. If the model has no group of that name, the storage result is still
// returned.
ProviderResult UserManagerDataProvider::modifyGroup(const UserManagerGroup& record,
                                                    const wxString& description) {
    ProviderResult result = storeModifyGroup(record, description);
    if (!result.ok)
        return result;
    logChange(wxString::Format("group \"%s\" changed (%s)", record.name(), description));
    if (UserManagerGroup* held = group(record.name()))
        held->setDescription(description);
    return result;
}

// Groups nested in the removed one stay in the model and do not move up. With A containing B and B
// containing C, removing B unlinks it from both, and C is then no longer below A.
ProviderResult UserManagerDataProvider::removeGroup(const wxString& name) {
    ProviderResult result = storeRemoveGroup(name);
    if (!result.ok)
        return result;
    logChange(wxString::Format("group \"%s\" removed", name));
    if (const auto found = groups_.find(name); found != groups_.end()) {
        // Has to run while this group and its partners are still in the map, so that each partner
        // drops the name from its own set.
        found->second->unlinkAll();
        groups_.erase(found);
    }
    removeName(groupList_, name);
    return result;
}

// The check looks down from the member. With A containing B and B containing C, putting A into C
// is refused because A's subgroups are B and C, while putting C directly into A passes and gives C
// a second container.
ProviderResult UserManagerDataProvider::addGroupToGroup(UserManagerGroup& member,
                                                        UserManagerGroup& container) {
    // A cycle would make a group its own container; the decision could then never settle.
    if (member.name() == container.name() ||
        member.allSubGroups().Index(container.name(), true) != wxNOT_FOUND)
        return refused(_("A group cannot belong to itself or to a group below it"));
    ProviderResult result = storeAddGroupToGroup(member, container);
    if (result.ok) {
        logChange(wxString::Format("group \"%s\" added to group \"%s\"", member.name(),
                                   container.name()));
        // One call sets both directions, since linkSubGroup also tells the member about its
        // container. A pair already linked stays as it is.
        container.linkSubGroup(member);
    }
    return result;
}

// Removes the direct link only. If C sits in A directly and also through B, it remains below A
// after the direct link is gone.
ProviderResult UserManagerDataProvider::removeGroupFromGroup(UserManagerGroup& member,
                                                             UserManagerGroup& container) {
    ProviderResult result = storeRemoveGroupFromGroup(member, container);
    if (result.ok) {
        logChange(wxString::Format("group \"%s\" removed from group \"%s\"", member.name(),
                                   container.name()));
        container.unlinkSubGroup(member);
    }
    return result;
}

// Whether the user already belongs to the group is not checked here but left to storage. If
// storage accepts a repeated request, linkUser finds the login in its set and changes nothing.
ProviderResult UserManagerDataProvider::addUserToGroup(UserManagerUser& user,
                                                       UserManagerGroup& group) {
    ProviderResult result = storeAddUserToGroup(user, group);
    if (result.ok) {
        logChange(
            wxString::Format("user \"%s\" added to group \"%s\"", user.login(), group.name()));
        group.linkUser(user);
    }
    return result;
}

// On failure the link stays on both sides, matching what storage still holds.
ProviderResult UserManagerDataProvider::removeUserFromGroup(UserManagerUser& user,
                                                            UserManagerGroup& group) {
    ProviderResult result = storeRemoveUserFromGroup(user, group);
    if (result.ok) {
        logChange(
            wxString::Format("user \"%s\" removed from group \"%s\"", user.login(), group.name()));
        group.unlinkUser(user);
    }
    return result;
}

ProviderResult
UserManagerDataProvider::setUserPermission(const wxString& login,
                                           std::unique_ptr<UserManagerPermission>& entry) {
    // Looked up before storage is asked, so no entry is stored for a login that has no record to
    // carry it.
    UserManagerUser* record = user(login);
    if (!record)
        return refused(_("Selected user does not exist"));
    if (!entry || !entry->hasObject())
        return refused(_("No protected object is selected"));
    // Storage only reads the entry. It moves into the record after an ok, so a failed call leaves
    // the caller with the entry for another try.
    ProviderResult result = storeUserPermission(login, *entry);
    if (result.ok)
        record->setPermission(std::move(entry));
    return result;
}

// Group answers are worked out at each question and kept for that walk only, so groups nested in
// this one see the new entry the next time they are asked.
ProviderResult
UserManagerDataProvider::setGroupPermission(const wxString& name,
                                            std::unique_ptr<UserManagerPermission>& entry) {
    UserManagerGroup* record = group(name);
    if (!record)
        return refused(_("Selected group does not exist"));
    if (!entry || !entry->hasObject())
        return refused(_("No protected object is selected"));
    ProviderResult result = storeGroupPermission(name, *entry);
    if (result.ok)
        record->setPermission(std::move(entry));
    return result;
}

UserManagerUser* UserManagerDataProvider::newUser(const wxString& login, const wxString& firstName,
                                                  const wxString& lastName,
                                                  const wxString& password) {
    // try_emplace reserves the key with an empty pointer, and the record is built only if the key
    // was new. For a known login the other arguments are ignored: a second call with a different
    // last name returns the first record with its old one.
    const auto [at, added] = users_.try_emplace(login);
    if (added) {
        at->second = std::make_unique<UserManagerUser>(login, firstName, lastName, password, this);
        insertSorted(loginList_, login);
    }
    return at->second.get();
}

// Works like newUser. The pointer returned is owned by the map and may be used to link members
// while loading.
UserManagerGroup* UserManagerDataProvider::newGroup(const wxString& name,
                                                    const wxString& description) {
    const auto [at, added] = groups_.try_emplace(name);
    if (added) {
        at->second = std::make_unique<UserManagerGroup>(name, description, this);
        insertSorted(groupList_, name);
    }
    return at->second.get();
}

// Only the object's name is passed on, because entries refer to objects by name.
void UserManagerDataProvider::loadUserPermission(const AccessManagerObject* object,
                                                 UserManagerUser* user, PermissionValue value) {
    if (object)
        loadUserPermission(object->name(), user, value);
}

void UserManagerDataProvider::loadUserPermission(const wxString& objectName, UserManagerUser* user,
                                                 PermissionValue value) {
    // A value other than deny or allow is dropped here instead of being handed to setPermission. A
    // neutral row that follows a deny for the same object therefore leaves the deny in place.
    if (user && !objectName.empty() && (value == pvDeny || value == pvAllow))
        user->setPermission(std::make_unique<UserManagerPermission>(objectName, value));
}

void UserManagerDataProvider::loadGroupPermission(const AccessManagerObject* object,
                                                  UserManagerGroup* group, PermissionValue value) {
    if (object)
        loadGroupPermission(object->name(), group, value);
}

void UserManagerDataProvider::loadGroupPermission(const wxString& objectName,
                                                  UserManagerGroup* group, PermissionValue value) {
    // The same filter as for users: a missing group, an empty name or a value other than deny or
    // allow leaves the group as it was.
    if (group && !objectName.empty() && (value == pvDeny || value == pvAllow))
        group->setPermission(std::make_unique<UserManagerPermission>(objectName, value));
}

UserManagerUser* UserManagerDataProvider::user(const wxString& login) const {
    return recordOf(users_, login);
}

UserManagerGroup* UserManagerDataProvider::group(const wxString& name) const {
    return recordOf(groups_, name);
}

AccessManagerObject* UserManagerDataProvider::accessObject(const wxString& name) const {
    return recordOf(objects_, name);
}

// The reference points to a member that the next call refills, so a caller who needs the names
// longer must copy them. No sort is needed because the map iterates in key order.
const wxArrayString& UserManagerDataProvider::objectList() {
    objectList_.Clear();
    for (const auto& entry : objects_)
        objectList_.Add(entry.first);
    return objectList_;
}

// Replaces the whole list from the map keys, so a name without a record disappears from it and a
// missing one returns.
void UserManagerDataProvider::rebuildLoginList() {
    loginList_.Clear();
    for (const auto& entry : users_)
        loginList_.Add(entry.first);
    loginList_.Sort();
}

void UserManagerDataProvider::rebuildGroupList() {
    groupList_.Clear();
    for (const auto& entry : groups_)
        groupList_.Add(entry.first);
    groupList_.Sort();
}

// Only an entry whose value is allow opens access. A null result, a deny and any other value all
// give false.
bool UserManagerDataProvider::checkAccess(const wxString& login, const wxString& objectName) const {
    const UserManagerPermission* decided = effectivePermission(login, objectName);
    return decided && decided->value() == pvAllow;
}

// Both names must resolve. An entry loaded for an object that is not registered yet has no effect
// through this overload until the object is in the tree.
const UserManagerPermission*
UserManagerDataProvider::effectivePermission(const wxString& login,
                                             const wxString& objectName) const {
    const UserManagerUser* record = user(login);
    const AccessManagerObject* object = accessObject(objectName);
    if (!record || !object)
        return nullptr;
    return effectivePermission(*record, object);
}

// The overload by name and isAllowed both end here, so they give the same answer for the same
// record and object.
const UserManagerPermission*
UserManagerDataProvider::effectivePermission(const UserManagerUser& record,
                                             const AccessManagerObject* object) const {
    return record.effectivePermission(object);
}

// Does not look the record up in the model, so it also answers for a record the model does not
// hold, such as a copy being edited.
bool UserManagerDataProvider::isAllowed(const UserManagerUser& record,
                                        const AccessManagerObject* object) const {
    const UserManagerPermission* decided = effectivePermission(record, object);
    return decided && decided->value() == pvAllow;
}

// Users go first, while the groups they belong to can still be found by name. Groups go last, when
// only their links to each other remain to be undone.
void UserManagerDataProvider::clear() {
    loginList_.Clear();
    while (!users_.empty()) {
        // Fetched anew in each round, because erasing the record invalidates its iterator.
        const auto first = users_.begin();
        first->second->unlinkAll();
        users_.erase(first);
    }
    objectList_.Clear();
    // Must precede the destruction of the nodes: the former root is still touched to take its flag
    // away, and the root pointer must not outlive its node.
    setRootObject(nullptr);
    // One node at a time in name order, each handing its children to a node still there.
    while (!objects_.empty()) {
        // Moved out first, so the node is destroyed at the end of the round, when the map no
        // longer lists it.
        std::unique_ptr<AccessManagerObject> node = std::move(objects_.begin()->second);
        objects_.erase(objects_.begin());
    }
    groupList_.Clear();
    while (!groups_.empty()) {
        const auto first = groups_.begin();
        first->second->unlinkAll();
        groups_.erase(first);
    }
    pictures_.reset();
}

} // namespace tavelon::ui
