#pragma once

#include "ui/users/access_manager_object.h"
#include "ui/users/object_pictures.h"
#include "ui/users/permission.h"
#include "ui/users/provider_result.h"
#include "ui/users/user_manager_group.h"
#include "ui/users/user_manager_user.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <map>
#include <memory>

namespace tavelon::ui {

// The user store: the in-memory model of users, groups, memberships and permissions, the tree
// of protected objects with its pictures, and the storage operations a concrete store provides.
// Every change goes to storage first and reaches the model only when storage accepted it.
// Names are compared and ordered case-sensitively everywhere. The store owns every record,
// node and list; pointers it hands out stay valid until the record leaves the model.
class UserManagerDataProvider {
public:
    UserManagerDataProvider();
    virtual ~UserManagerDataProvider();

    UserManagerDataProvider(const UserManagerDataProvider&) = delete;
    UserManagerDataProvider& operator=(const UserManagerDataProvider&) = delete;

    // Storage, provided by a concrete store. load fills the model through newUser, newGroup,
    // the records' link operations and loadUserPermission / loadGroupPermission. The store
    // operations only write; they read the records they are given and never change the model.
    virtual void load() = 0;
    virtual bool checkPassword(const wxString& login, const wxString& password) = 0;
    // Whether the last load read the user list; an empty list means no users only then.
    virtual bool usersRead() const { return true; }
    // Runs the steps as one change of storage: everything they stored stands only when they all
    // answer true and storage accepts the whole; otherwise none of it does. Without transactions
    // the steps simply run.
    virtual bool runAsOneChange(const std::function<bool()>& steps) { return steps(); }
    // Maximum lengths of the texts; 0 or -1 for no limit.
    virtual int maxLoginLength() const;
    virtual int maxFirstNameLength() const;
    virtual int maxLastNameLength() const;
    virtual int maxPasswordLength() const;
    virtual int maxGroupNameLength() const;
    virtual int maxDescriptionLength() const;
    virtual ProviderResult storeAddUser(const UserManagerUser& user) = 0;
    virtual ProviderResult storeModifyUser(const UserManagerUser& user, const wxString& firstName,
                                           const wxString& lastName, const wxString& password) = 0;
    virtual ProviderResult storeRemoveUser(const wxString& login) = 0;
    virtual ProviderResult storeAddGroup(const UserManagerGroup& group) = 0;
    virtual ProviderResult storeModifyGroup(const UserManagerGroup& group,
                                            const wxString& description) = 0;
    virtual ProviderResult storeRemoveGroup(const wxString& name) = 0;
    virtual ProviderResult storeAddGroupToGroup(const UserManagerGroup& member,
                                                const UserManagerGroup& container) = 0;
    virtual ProviderResult storeAddUserToGroup(const UserManagerUser& user,
                                               const UserManagerGroup& group) = 0;
    virtual ProviderResult storeRemoveGroupFromGroup(const UserManagerGroup& member,
                                                     const UserManagerGroup& container) = 0;
    virtual ProviderResult storeRemoveUserFromGroup(const UserManagerUser& user,
                                                    const UserManagerGroup& group) = 0;
    // A neutral entry only deletes what is stored for its object.
    virtual ProviderResult storeUserPermission(const wxString& login,
                                               const UserManagerPermission& entry) = 0;
    virtual ProviderResult storeGroupPermission(const wxString& name,
                                                const UserManagerPermission& entry) = 0;

    // Model operations: storage first, the model only on ok. A record or entry handed over
    // passes to the model only on ok (the caller's pointer is then empty); otherwise the caller
    // keeps it. A login or group name in use is refused before storage is asked.
    ProviderResult addUser(std::unique_ptr<UserManagerUser>& user);
    ProviderResult modifyUser(const UserManagerUser& user, const wxString& firstName,
                              const wxString& lastName, const wxString& password);
    ProviderResult removeUser(const wxString& login);
    ProviderResult addGroup(std::unique_ptr<UserManagerGroup>& group);
    ProviderResult modifyGroup(const UserManagerGroup& group, const wxString& description);
    ProviderResult removeGroup(const wxString& name);
    // Refused before storage is asked when the container is the member or lies below it.
    ProviderResult addGroupToGroup(UserManagerGroup& member, UserManagerGroup& container);
    ProviderResult removeGroupFromGroup(UserManagerGroup& member, UserManagerGroup& container);
    ProviderResult addUserToGroup(UserManagerUser& user, UserManagerGroup& group);
    ProviderResult removeUserFromGroup(UserManagerUser& user, UserManagerGroup& group);
    // Replaces the record's entry for the entry's object; a neutral entry removes it. Refused
    // before storage is asked for a name no record bears and for an entry without object.
    ProviderResult setUserPermission(const wxString& login,
                                     std::unique_ptr<UserManagerPermission>& entry);
    ProviderResult setGroupPermission(const wxString& name,
                                      std::unique_ptr<UserManagerPermission>& entry);

    // Loading: the model only, no storage. A name already present keeps its first record (and
    // its single place in the sorted list); the record under the name is returned.
    UserManagerUser* newUser(const wxString& login, const wxString& firstName,
                             const wxString& lastName, const wxString& password);
    UserManagerGroup* newGroup(const wxString& name, const wxString& description);
    // Deny or Allow become the record's entry; other values, a missing record and a missing
    // object are skipped. By name, an entry may name an object registered later.
    void loadUserPermission(const AccessManagerObject* object, UserManagerUser* user,
                            PermissionValue value);
    void loadUserPermission(const wxString& objectName, UserManagerUser* user,
                            PermissionValue value);
    void loadGroupPermission(const AccessManagerObject* object, UserManagerGroup* group,
                             PermissionValue value);
    void loadGroupPermission(const wxString& objectName, UserManagerGroup* group,
                             PermissionValue value);

    // Lookups never add anything.
    UserManagerUser* user(const wxString& login) const;
    UserManagerGroup* group(const wxString& name) const;
    AccessManagerObject* accessObject(const wxString& name) const;
    // All logins and all group names, sorted.
    const wxArrayString& loginList() const { return loginList_; }
    const wxArrayString& groupList() const { return groupList_; }
    // The names of all registered objects in name order, made anew at each call.
    const wxArrayString& objectList();
    void rebuildLoginList();
    void rebuildGroupList();

    // The access decision, made anew at every call. An unknown login or object name is no
    // access, and so is neutral.
    bool checkAccess(const wxString& login, const wxString& objectName) const;
    const UserManagerPermission* effectivePermission(const wxString& login,
                                                     const wxString& objectName) const;
    const UserManagerPermission* effectivePermission(const UserManagerUser& user,
                                                     const AccessManagerObject* object) const;
    bool isAllowed(const UserManagerUser& user, const AccessManagerObject* object) const;

    // The tree. One node per name: registering a name again updates that node (new picture,
    // empty caption, new parent or root) and returns it. Without a parent the node becomes the
    // root. The node takes the index when the pictures hold one there, else -1.
    AccessManagerObject* registerObject(AccessManagerObject* parent, const wxString& name,
                                        int imageIndex);
    // Its children move up to its parent; permission entries for the name stay. Unregistering
    // the root leaves the store without one.
    void unregisterObject(const wxString& name);
    void addChildObject(AccessManagerObject* parent, AccessManagerObject* child);
    // The former root keeps its place and children and loses only the flag.
    void setRootObject(AccessManagerObject* node);
    AccessManagerObject* rootObject() const { return rootObject_; }
    ObjectPictures* pictures() const { return pictures_.get(); }
    // Replaces (and frees) earlier pictures.
    void setPictures(std::unique_ptr<ObjectPictures> pictures);

protected:
    // Empties the whole model: users, objects, groups and the pictures, each record leaving
    // its links first.
    void clear();

private:
    AccessManagerObject* placeObject(AccessManagerObject* parent, const wxString& name,
                                     int imageIndex);

    std::map<wxString, std::unique_ptr<UserManagerUser>> users_;
    std::map<wxString, std::unique_ptr<UserManagerGroup>> groups_;
    std::map<wxString, std::unique_ptr<AccessManagerObject>> objects_;
    wxArrayString objectList_;
    wxArrayString loginList_;
    wxArrayString groupList_;
    AccessManagerObject* rootObject_ = nullptr;
    std::unique_ptr<ObjectPictures> pictures_;
};

} // namespace tavelon::ui
