/*
 * Offers the groups that a new or existing group can be put into and carries the edit out on the
 * store. validate saves the record first and passes the membership changes to pending_.apply only
 * when that succeeded, with edited_ set by then.
 */
#include "ui/users/group_edit.h"

#include "ui/users/user_manager_data_provider.h"

#include <wx/intl.h>

#include <memory>

namespace tavelon::ui {

wxArrayString groupChoicesFor(const UserManagerDataProvider& store, const UserManagerGroup* group) {
    wxArrayString choices = store.groupList();
    if (!group)
        return choices;
    for (const wxString& below : group->allSubGroups()) {
        const int at = choices.Index(below, true);
        if (at != wxNOT_FOUND)
            choices.RemoveAt(static_cast<size_t>(at));
    }
    // Index gives wxNOT_FOUND for a name the store's list lacks, and RemoveAt must not be called
    // with that.
    const int own = choices.Index(group->name(), true);
    if (own != wxNOT_FOUND)
        choices.RemoveAt(static_cast<size_t>(own));
    return choices;
}

GroupDialogLogic::GroupDialogLogic(UserManagerDataProvider& store, const wxString& name)
    : store_(store)
    , modify_(!name.empty()) {
    if (modify_)
        edited_ = store_.group(name);
    choices_ = groupChoicesFor(store_, edited_);
}

bool GroupDialogLogic::initiallyMember(const wxString& group) const {
    return modify_ && edited_ && edited_->parentGroups().contains(group);
}

bool GroupDialogLogic::validate(const wxString& name, const wxString& description) {
    if (modify_) {
        // Null when the store found no group of that name; nothing is written then.
        if (!edited_)
            return false;
        const ProviderResult result = store_.modifyGroup(*edited_, description);
        if (!result.ok) {
            showUserError(_("Group modify error"), result.message);
            return false;
        }
    } else {
        auto record = std::make_unique<UserManagerGroup>(name, description, &store_);
        UserManagerGroup* added = record.get();
        const ProviderResult result = store_.addGroup(record);
        if (!result.ok) {
            showUserError(_("Group add error"), result.message);
            return false;
        }
        edited_ = added;
    }

    // The lambdas capture by reference and use edited_, which is non-null here in both modes. No
    // result of apply is checked, so validate returns true once the record is saved.
    pending_.apply(
        store_,
        [&](UserManagerGroup& container) { return store_.addGroupToGroup(*edited_, container); },
        [&](UserManagerGroup& container) {
            return store_.removeGroupFromGroup(*edited_, container);
        },
        _("Group modify error"));
    return true;
}

} // namespace tavelon::ui
