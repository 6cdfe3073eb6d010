#pragma once

#include <wx/string.h>

#include <map>
#include <memory>
#include <set>

namespace tavelon::ui {

class AccessManagerObject;

// What one user or group is given on one protected object. Neutral is never held: setting it
// removes the entry. Any stored number is a valid value; only Deny and Allow mean something.
enum PermissionValue : int {
    pvDeny = 0,
    pvAllow = 1,
    pvNeutral = 2,
};

// One permission entry. It names its object instead of pointing at the node, so unregistering
// the object leaves nothing dangling and the entry counts again once the name is registered anew.
class UserManagerPermission {
public:
    UserManagerPermission() = default;
    // A null object gives an entry without object.
    UserManagerPermission(const AccessManagerObject* object, PermissionValue value);
    UserManagerPermission(const wxString& objectName, PermissionValue value);

    const wxString& objectName() const { return objectName_; }
    bool hasObject() const { return !objectName_.empty(); }
    PermissionValue value() const { return value_; }
    void setValue(PermissionValue value) { value_ = value; }

private:
    wxString objectName_;
    PermissionValue value_ = pvNeutral;
};

// Names of users or groups, in case-sensitive order.
using NameSet = std::set<wxString>;

// The entries of one record by object name; the record owns them.
using PermissionMap = std::map<wxString, std::unique_ptr<UserManagerPermission>>;

// Own copies of every entry.
PermissionMap copyPermissions(const PermissionMap& entries);

// Replaces the entry for the new entry's object, or only removes it when the new entry is
// neutral or holds no valid value (the new entry is then dropped). Nothing happens for a null
// entry.
void setPermissionIn(PermissionMap& entries, std::unique_ptr<UserManagerPermission> entry);

// The entry for exactly this object, or null.
const UserManagerPermission* permissionIn(const PermissionMap& entries,
                                          const AccessManagerObject* object);

// The entry that speaks for the object from the object and the objects above it: the nearest
// Deny on the way up to the root, else the Allow nearest the root, else null.
const UserManagerPermission* ownPermissionIn(const PermissionMap& entries,
                                             const AccessManagerObject* object);

} // namespace tavelon::ui
