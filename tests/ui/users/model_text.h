/*
 * Writes a provider's users and groups, with their memberships and permission entries, into one
 * string, so that two moments of a model can be compared by a single equality check.
 */
#pragma once

#include "recording_store.h"

#include <string>

namespace tavelon::ui::test {

inline std::string joined(const std::vector<std::string>& parts) {
    // The comma depends on the text so far, not on the position: A and B give "A,B", while an
    // empty part in front of A gives just "A".
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ",") + part;
    return text;
}

inline std::string entriesText(const PermissionMap& entries) {
    std::vector<std::string> parts;
    for (const auto& [name, entry] : entries)
        parts.push_back(name.utf8_string() + "=" + RecordingStore::valueText(entry->value()));
    return joined(parts);
}

// The whole model as one line, to see that a refused change left all of it as it was.
inline std::string modelText(const UserManagerDataProvider& store) {
    std::string text = "logins[" + joined(names(store.loginList())) + "] groups[" +
                       joined(names(store.groupList())) + "]";
    for (const wxString& login : store.loginList()) {
        const UserManagerUser* user = store.user(login);
        // A login that is listed but cannot be looked up is written as "missing" instead of being
        // dereferenced, so a list and a lookup that disagree show in the text.
        text += " " + login.utf8_string() + "(" +
                (user ? user->firstName().utf8_string() + " " + user->lastName().utf8_string() +
                            " " + user->password().utf8_string() + " in[" +
                            joined(names(user->groups())) + "] " + entriesText(user->permissions())
                      : std::string("missing")) +
                ")";
    }
    for (const wxString& name : store.groupList()) {
        const UserManagerGroup* group = store.group(name);
        text +=
            " " + name.utf8_string() + "(" +
            (group ? group->description().utf8_string() + " parents[" +
                         joined(names(group->parentGroups())) + "] subs[" +
                         joined(names(group->subGroups())) + "] users[" +
                         joined(names(group->users())) + "] " + entriesText(group->permissions())
                   : std::string("missing")) +
            ")";
    }
    return text;
}

} // namespace tavelon::ui::test
