#pragma once

// What the administration dialog of users, groups and permissions decides, without its window:
// the information texts, the object tree it shows, the button rules of its lists and its
// commands over the store. Questions and error boxes go through the prompter.

#include "ui/users/permission.h"

#include <wx/string.h>

#include <optional>
#include <vector>

namespace tavelon::ui {

class AccessManagerObject;
class UserManagerDataProvider;
class UserManagerGroup;
class UserManagerUser;

// "USER: "login" first last", then the user's groups when there are any.
wxString userInfoText(const UserManagerUser& user);
// "GROUP: name (description)", then its users, parent groups and sub-groups where not empty.
wxString groupInfoText(const UserManagerGroup& group);
// Neutral reads as no access: only an Allow entry is "ALLOWED".
wxString effectivePermissionText(const UserManagerPermission* entry);
// No own entry is "NEUTRAL".
wxString assignedPermissionText(const UserManagerPermission* entry);
// The access lines of a user or group on an object, the names passed as arguments only.
wxString userAccessText(const wxString& objectText, const wxString& login,
                        const UserManagerPermission* effective,
                        const UserManagerPermission* assigned);
wxString groupAccessText(const wxString& objectText, const wxString& group,
                         const UserManagerPermission* effective,
                         const UserManagerPermission* assigned);

// One item of the dialog's object tree: the text shown, the picture and the object's name.
struct ObjectTreeItem {
    wxString text;
    int image = -1;
    wxString objectName;
    std::vector<ObjectTreeItem> children;
};

// The root item as stored, its children below it depth first in registration order; a store
// without root gives the placeholder item with picture 0 and no children.
ObjectTreeItem objectTreeFor(const UserManagerDataProvider& store);
// A child's text: its caption, else its name translated, without any "&".
wxString objectItemText(const AccessManagerObject& object);

// Modify and Remove of a list with that many selected rows.
struct RowButtons {
    bool modify = false;
    bool remove = false;
};
RowButtons rowButtonsFor(int selectedRows);

// The dialog's two pages: the users list and the groups list.
enum class AdministrationPage { Users = 0, Groups = 1 };

// The commands and look-ups of the dialog over one store.
class UserManagerDialogCommands {
public:
    explicit UserManagerDialogCommands(UserManagerDataProvider& store);

    // The information text of the user or group of the page; empty for a name the store lacks.
    wxString rowInfo(AdministrationPage page, const wxString& name) const;
    // The access lines followed by the row's information text; nothing for an object or a row
    // the store does not know (the placeholder root among them).
    std::optional<wxString> accessInfo(AdministrationPage page, const wxString& name,
                                       const wxString& objectName,
                                       const wxString& objectText) const;

    // Asks, then removes the user in one change of the store. True when it was removed; a
    // refusal is shown with the store's message.
    bool removeUser(const wxString& login);
    // Asks, asks again for a group with users or sub-groups, then removes it in one change.
    bool removeGroup(const wxString& name);

    // Whether a permission can be changed there: a known row and a registered object.
    bool permissionChangeable(AdministrationPage page, const wxString& name,
                              const wxString& objectName) const;
    // The value of the row's own entry for the object, neutral without one.
    PermissionValue assignedValue(AdministrationPage page, const wxString& name,
                                  const wxString& objectName) const;
    // Stores the value as the row's own entry (neutral removes it). A refusal is shown with the
    // store's message.
    bool changePermission(AdministrationPage page, const wxString& name, const wxString& objectName,
                          PermissionValue value);

private:
    UserManagerDataProvider& store_;
};

} // namespace tavelon::ui
