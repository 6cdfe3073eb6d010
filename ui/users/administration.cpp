/*
 * Builds the texts, tree items and button states that the dialog shows, and carries out its
 * commands on the store. Rows and objects come in as names and are resolved through the store in
 * each call, so no pointer to them is kept between calls. A removal goes through confirmed, then
 * the store, then tell when the store refuses; a permission change skips the question. Look-ups
 * report an unknown name by an empty text, nullopt, false or neutral rather than by an error box.
 */
#include "ui/users/administration.h"

#include "platform/prompter.h"
#include "ui/users/user_manager_data_provider.h"

#include <wx/intl.h>

#include <memory>

namespace tavelon::ui {

namespace {

const char* const placeholderRootText = "NO ROOT FOUND!";
const char* const placeholderRootName = "No root item available, setup application";

wxString joinedNames(const NameSet& names) {
    wxString text;
    for (const wxString& name : names) {
        if (!text.empty())
            text += ", ";
        text += name;
    }
    return text;
}

// "\n\n" + heading + the names, or nothing for an empty set.
wxString namesPart(const wxString& heading, const NameSet& names) {
    if (names.empty())
        return wxString();
    return "\n\n" + heading + joinedNames(names);
}

// The format needs its four %s in the order object, name, effective, assigned. The formats passed
// in are translated, so a translation has to keep the same placeholders.
wxString accessText(const wxString& format, const wxString& objectText, const wxString& name,
                    const UserManagerPermission* effective, const UserManagerPermission* assigned) {
    return wxString::Format(format, objectText, name, effectivePermissionText(effective),
                            assignedPermissionText(assigned));
}

// Each item gets its whole subtree before it is moved into the parent's list, since childItem must
// not be relied on after the move. The recursion ends because a node cannot be linked below
// itself.
void addChildren(ObjectTreeItem& item, const AccessManagerObject& object) {
    for (const AccessManagerObject* child : object.children()) {
        ObjectTreeItem childItem;
        childItem.text = objectItemText(*child);
        childItem.image = child->imageIndex();
        childItem.objectName = child->name();
        addChildren(childItem, *child);
        item.children.push_back(std::move(childItem));
    }
}

bool confirmed(const wxString& caption, const wxString& text) {
    // No is the default: a removal is never made by a stray Enter.
    return platform::Prompter::current().question(platform::MessageKind::Question,
                                                  caption.utf8_string(), text.utf8_string(),
                                                  platform::ButtonYes | platform::ButtonNo,
                                                  platform::Answer::No) == platform::Answer::Yes;
}

void tell(const wxString& caption, const wxString& text) {
    platform::Prompter::current().message(platform::MessageKind::Error, caption.utf8_string(),
                                          text.utf8_string());
}

} // namespace

wxString userInfoText(const UserManagerUser& user) {
    return _("USER: ") + "\"" + user.login() + "\" " + user.firstName() + " " + user.lastName() +
           namesPart(_("GROUPS: "), user.groups());
}

wxString groupInfoText(const UserManagerGroup& group) {
    return _("GROUP: ") + group.name() + " (" + group.description() + ")" +
           namesPart(_("USERS: "), group.users()) +
           namesPart(_("PARENT GROUPS: "), group.parentGroups()) +
           namesPart(_("SUB GROUPS: "), group.subGroups());
}

wxString effectivePermissionText(const UserManagerPermission* entry) {
    // A missing entry and one that is not pvAllow both give DENIED, so the effective text has just
    // two outcomes.
    return entry && entry->value() == pvAllow ? _("ALLOWED") : _("DENIED");
}

wxString assignedPermissionText(const UserManagerPermission* entry) {
    // Neutral is told by a null pointer and not by the entry's value; an entry with a value other
    // than pvAllow reads as DENIED.
    if (!entry)
        return _("NEUTRAL");
    return entry->value() == pvAllow ? _("ALLOWED") : _("DENIED");
}

wxString userAccessText(const wxString& objectText, const wxString& login,
                        const UserManagerPermission* effective,
                        const UserManagerPermission* assigned) {
    return accessText(_("Access to %s for user %s:\neffective: %s\nassigned: %s\n\n"), objectText,
                      login, effective, assigned);
}

wxString groupAccessText(const wxString& objectText, const wxString& group,
                         const UserManagerPermission* effective,
                         const UserManagerPermission* assigned) {
    return accessText(_("Access to %s for group %s:\neffective: %s\nassigned: %s\n\n"), objectText,
                      group, effective, assigned);
}

wxString objectItemText(const AccessManagerObject& object) {
    wxString text = object.caption().empty() ? wxGetTranslation(object.name()) : object.caption();
    // Replace changes all occurrences by default, so "&File" becomes "File" and a doubled "&&"
    // vanishes whole.
    text.Replace("&", wxString());
    return text;
}

ObjectTreeItem objectTreeFor(const UserManagerDataProvider& store) {
    ObjectTreeItem root;
    const AccessManagerObject* stored = store.rootObject();
    if (!stored) {
        root.text = placeholderRootText;
        root.image = 0;
        root.objectName = placeholderRootName;
        return root;
    }
    // The root as stored: neither translated nor stripped of "&".
    root.text = stored->name();
    root.image = stored->imageIndex();
    root.objectName = stored->name();
    addChildren(root, *stored);
    return root;
}

RowButtons rowButtonsFor(int selectedRows) {
    // No selection gives neither button, one row gives both, and three rows give Remove alone,
    // because Modify needs exactly one row.
    if (selectedRows <= 0)
        return {};
    return {selectedRows == 1, true};
}

// Only a reference is kept, so the store must outlive this object.
UserManagerDialogCommands::UserManagerDialogCommands(UserManagerDataProvider& store)
    : store_(store) {}

// Any page other than Groups is taken as Users, here and in the other methods that take a page.
wxString UserManagerDialogCommands::rowInfo(AdministrationPage page, const wxString& name) const {
    if (page == AdministrationPage::Groups) {
        const UserManagerGroup* group = store_.group(name);
        return group ? groupInfoText(*group) : wxString();
    }
    const UserManagerUser* user = store_.user(name);
    return user ? userInfoText(*user) : wxString();
}

std::optional<wxString> UserManagerDialogCommands::accessInfo(AdministrationPage page,
                                                              const wxString& name,
                                                              const wxString& objectName,
                                                              const wxString& objectText) const {
    const AccessManagerObject* object = store_.accessObject(objectName);
    if (!object)
        return std::nullopt;
    if (page == AdministrationPage::Groups) {
        const UserManagerGroup* group = store_.group(name);
        if (!group)
            return std::nullopt;
        // Either entry may be null; the text functions turn that into DENIED for the effective one
        // and NEUTRAL for the assigned one. The access text ends in a blank line, so the
        // information text starts as a paragraph of its own.
        return groupAccessText(objectText, name, group->effectivePermission(object),
                               group->permission(object)) +
               groupInfoText(*group);
    }
    const UserManagerUser* user = store_.user(name);
    if (!user)
        return std::nullopt;
    return userAccessText(objectText, name, user->effectivePermission(object),
                          user->permission(object)) +
           userInfoText(*user);
}

// False covers both a declined question and a refusal by the store. Only the refusal brings up an
// error box, so a caller need not report it again.
bool UserManagerDialogCommands::removeUser(const wxString& login) {
    if (!confirmed(_("User removal confirmation"), _("Really remove user: ") + login + "?"))
        return false;
    const ProviderResult result = store_.removeUser(login);
    if (!result.ok)
        tell(_("User removal error"), result.message);
    return result.ok;
}

bool UserManagerDialogCommands::removeGroup(const wxString& name) {
    const wxString caption = _("Group removal confirmation");
    if (!confirmed(caption, _("Really remove group:") + name + "?"))
        return false;
    // Looked up only after the first answer. An unknown group skips the second question and goes
    // on to the store, whose result then decides. The null test must stay first, as the other
    // conditions read through the pointer.
    const UserManagerGroup* group = store_.group(name);
    if (group && (!group->users().empty() || !group->subGroups().empty()) &&
        !confirmed(
            caption,
            wxString::Format(_("Group %s has ancestors.\nDo you still want to remove it?"), name)))
        return false;
    const ProviderResult result = store_.removeGroup(name);
    if (!result.ok)
        tell(_("Group removal error"), result.message);
    return result.ok;
}

bool UserManagerDialogCommands::permissionChangeable(AdministrationPage page, const wxString& name,
                                                     const wxString& objectName) const {
    if (!store_.accessObject(objectName))
        return false;
    return page == AdministrationPage::Groups ? store_.group(name) != nullptr
                                              : store_.user(name) != nullptr;
}

PermissionValue UserManagerDialogCommands::assignedValue(AdministrationPage page,
                                                         const wxString& name,
                                                         const wxString& objectName) const {
    const AccessManagerObject* object = store_.accessObject(objectName);
    // Stays null for an unknown object, an unknown row and a row without its own entry, so these
    // three cases all come back as pvNeutral and a caller cannot tell them apart.
    const UserManagerPermission* entry = nullptr;
    if (object && page == AdministrationPage::Groups) {
        if (const UserManagerGroup* group = store_.group(name))
            entry = group->permission(object);
    } else if (object) {
        if (const UserManagerUser* user = store_.user(name))
            entry = user->permission(object);
    }
    return entry ? entry->value() : pvNeutral;
}

bool UserManagerDialogCommands::changePermission(AdministrationPage page, const wxString& name,
                                                 const wxString& objectName,
                                                 PermissionValue value) {
    // The look-up result goes into the entry unchecked, while permissionChangeable tests both
    // names; calling that first keeps a null object out of the entry.
    auto entry = std::make_unique<UserManagerPermission>(store_.accessObject(objectName), value);
    const ProviderResult result = page == AdministrationPage::Groups
                                      ? store_.setGroupPermission(name, entry)
                                      : store_.setUserPermission(name, entry);
    if (!result.ok)
        tell(_("Permission change error"), result.message);
    return result.ok;
}

} // namespace tavelon::ui
