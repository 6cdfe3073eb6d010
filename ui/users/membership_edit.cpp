/*
 * Collects check mark changes as two sets of group names and later carries them out against the
 * store. The sets never share a name, because toggle first tries to cancel the opposite change.
 */
#include "ui/users/membership_edit.h"

#include "platform/prompter.h"
#include "ui/users/user_manager_data_provider.h"

#include <wx/intl.h>

namespace tavelon::ui {

// Trim works in place, hence the copy. Two blanks give false; " a " leaves " a" and gives true.
bool holdsNonBlank(const wxString& text) {
    wxString trimmed = text;
    trimmed.Trim(true);
    return !trimmed.empty();
}

void showUserError(const wxString& caption, const wxString& text) {
    platform::Prompter::current().message(platform::MessageKind::Error, caption.utf8_string(),
                                          text.utf8_string());
}

// Example: checking an unmarked group puts it into joins_; clearing it again erases it there and
// adds nothing to leaves_.
void PendingMemberships::toggle(const wxString& name, bool checked) {
    std::set<wxString>& undone = checked ? leaves_ : joins_;
    std::set<wxString>& added = checked ? joins_ : leaves_;
    // Setting a mark that was cleared before (or the reverse) only takes the first change back.
    if (undone.erase(name) == 0)
        added.insert(name);
}

void PendingMemberships::apply(const UserManagerDataProvider& store, const Change& join,
                               const Change& leave, const wxString& errorCaption) const {
    const auto run = [&](const std::set<wxString>& names, const Change& change) {
        for (const wxString& name : names) {
            // Looked up only now, since the group may have gone after it was marked.
            UserManagerGroup* group = store.group(name);
            const ProviderResult result =
                group ? change(*group) : ProviderResult{_("Selected group does not exist"), false};
            if (!result.ok)
                showUserError(errorCaption, result.message);
        }
    };
    run(joins_, join);
    run(leaves_, leave);
}

} // namespace tavelon::ui
