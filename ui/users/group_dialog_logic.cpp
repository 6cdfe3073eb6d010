/*
 * Works out which groups a group may join and, on validate, writes an added or modified group to
 * the store with its pending membership changes. The constructor settles the mode: a non-empty
 * name means modify. The record is saved first, because the membership calls need edited_ to point
 * to a group.
 */
#include "ui/users/group_dialog_logic.h"

#include "platform/prompter.h"
#include "ui/users/user_manager_data_provider.h"

#include <wx/intl.h>

#include <memory>

namespace tavelon::ui {

namespace {

void tell(const wxString& caption, const wxString& text) {
    platform::Prompter::current().message(platform::MessageKind::Error, caption.utf8_string(),
                                          text.utf8_string());
}

} // namespace

// Leaves out the group itself and the groups allSubGroups returns, as joining one of those would
// close a circle. From A, B and C, editing B with C below it leaves A; without a group, the full
// list comes back.
wxArrayString groupChoicesFor(const UserManagerDataProvider& store, const UserManagerGroup* group) {
    wxArrayString choices = store.groupList();
    if (!group)
        return choices;
    for (const wxString& below : group->allSubGroups()) {
        const int at = choices.Index(below, true);
        if (at != wxNOT_FOUND)
            choices.RemoveAt(static_cast<size_t>(at));
    }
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
        if (!edited_)
            return false;
        const ProviderResult result = store_.modifyGroup(*edited_, description);
        if (!result.ok) {
            tell(_("Group modify error"), result.message);
            return false;
        }
    } else {
        auto record = std::make_unique<UserManagerGroup>(name, description, &store_);
        // The raw pointer is taken before addGroup, which may empty record, and goes into edited_
        // only after success.
        UserManagerGroup* added = record.get();
        const ProviderResult result = store_.addGroup(record);
        if (!result.ok) {
            tell(_("Group add error"), result.message);
            return false;
        }
        edited_ = added;
    }

    // A failed join or leave is reported and the loop goes on; validate still returns true, since
    // the record itself is saved. A container missing from the store yields an error result
    // without a store call.
    for (const wxString& containerName : pending_.joins()) {
        UserManagerGroup* container = store_.group(containerName);
        const ProviderResult result =
            container ? store_.addGroupToGroup(*edited_, *container)
                      : ProviderResult{_("Selected group does not exist"), false};
        if (!result.ok)
            tell(_("Group modify error"), result.message);
    }
    for (const wxString& containerName : pending_.leaves()) {
        UserManagerGroup* container = store_.group(containerName);
        const ProviderResult result =
            container ? store_.removeGroupFromGroup(*edited_, *container)
                      : ProviderResult{_("Selected group does not exist"), false};
        if (!result.ok)
            tell(_("Group modify error"), result.message);
    }
    return true;
}

} // namespace tavelon::ui
