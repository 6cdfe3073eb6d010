/*
 * Stores permission entries by object name and works out which one counts for an object in the
 * tree. Entries are written through setPermissionIn, which keeps only Deny and Allow;
 * ownPermissionIn then looks up each node on the way to the root through permissionIn.
 */
#include "ui/users/permission.h"

#include "ui/users/access_manager_object.h"

namespace tavelon::ui {

UserManagerPermission::UserManagerPermission(const AccessManagerObject* object,
                                             PermissionValue value)
    : objectName_(object ? object->name() : wxString())
    , value_(value) {}

UserManagerPermission::UserManagerPermission(const wxString& objectName, PermissionValue value)
    : objectName_(objectName)
    , value_(value) {}

PermissionMap copyPermissions(const PermissionMap& entries) {
    PermissionMap copy;
    // The map holds unique pointers, so each entry is duplicated; later changes to one map do not
    // show in the other.
    for (const auto& [name, entry] : entries)
        copy.emplace(name, std::make_unique<UserManagerPermission>(*entry));
    return copy;
}

void setPermissionIn(PermissionMap& entries, std::unique_ptr<UserManagerPermission> entry) {
    if (!entry)
        return;
    const wxString key = entry->objectName();
    // Erased first because emplace would keep an existing entry, and because a neutral value has
    // to remove it.
    entries.erase(key);
    // Only Deny and Allow are held; anything else means no statement.
    if (entry->value() == pvDeny || entry->value() == pvAllow)
        entries.emplace(key, std::move(entry));
}

const UserManagerPermission* permissionIn(const PermissionMap& entries,
                                          const AccessManagerObject* object) {
    if (!object)
        return nullptr;
    const auto found = entries.find(object->name());
    return found == entries.end() ? nullptr : found->second.get();
}

const UserManagerPermission* ownPermissionIn(const PermissionMap& entries,
                                             const AccessManagerObject* object) {
    // Walks up to the root: the first Deny met decides; otherwise each Allow met replaces the
    // one below it.
    const UserManagerPermission* allowed = nullptr;
    // The walk stops at the node marked as root, whatever its parent is.
    for (const AccessManagerObject* at = object; at; at = at->isRoot() ? nullptr : at->parent()) {
        const UserManagerPermission* entry = permissionIn(entries, at);
        if (!entry)
            continue;
        if (entry->value() == pvDeny)
            return entry;
        // Example: Allow on the object and on the root gives the root's entry; a Deny on a node
        // between them is returned before the root is reached.
        allowed = entry;
    }
    return allowed;
}

} // namespace tavelon::ui
