/*
 * Lets tests watch a provider's storage calls without a database. Each store operation builds a
 * line from its arguments and from what the model holds at that moment, then hands it to answer,
 * which logs it and returns success or refusal. Comparing the two halves of a line shows whether
 * the model was changed before or after the call. The names helpers turn lists and sets of names
 * into plain strings for the same comparisons.
 */
#pragma once

#include "ui/users/user_manager_data_provider.h"

#include <set>
#include <string>
#include <vector>

namespace tavelon::ui::test {

// A store without storage: it writes down every storage call together with what the model held
// at that moment, and refuses the operations named in failing.
class RecordingStore : public UserManagerDataProvider {
public:
    std::vector<std::string> calls;
    // Entries must equal the operation string given to answer, such as "storeAddUser"; load and
    // checkPassword do not look here. A name stays in force until the test takes it out.
    std::set<std::string> failing;

    void load() override { calls.push_back("load"); }
    bool checkPassword(const wxString&, const wxString&) override { return false; }

    ProviderResult storeAddUser(const UserManagerUser& user) override {
        return answer("storeAddUser", text(user.login()) + held(user.login()));
    }
    ProviderResult storeModifyUser(const UserManagerUser& user, const wxString& firstName,
                                   const wxString& lastName, const wxString& password) override {
        // The parameter hides the member function user, hence this->. The new names come as
        // arguments while the model is asked for the first name it holds now, so "(model Ann)"
        // beside a new first name Eva means that the change has not reached the model yet.
        const UserManagerUser* model = this->user(user.login());
        return answer("storeModifyUser", text(user.login()) + " " + text(firstName) + " " +
                                             text(lastName) + " " + text(password) + " (model " +
                                             (model ? text(model->firstName()) : "-") + ")");
    }
    ProviderResult storeRemoveUser(const wxString& login) override {
        return answer("storeRemoveUser", text(login) + held(login));
    }
    ProviderResult storeAddGroup(const UserManagerGroup& group) override {
        return answer("storeAddGroup", text(group.name()) + heldGroup(group.name()));
    }
    ProviderResult storeModifyGroup(const UserManagerGroup& group,
                                    const wxString& description) override {
        const UserManagerGroup* model = this->group(group.name());
        return answer("storeModifyGroup", text(group.name()) + " " + text(description) +
                                              " (model " +
                                              (model ? text(model->description()) : "-") + ")");
    }
    ProviderResult storeRemoveGroup(const wxString& name) override {
        return answer("storeRemoveGroup", text(name) + heldGroup(name));
    }
    ProviderResult storeAddGroupToGroup(const UserManagerGroup& member,
                                        const UserManagerGroup& container) override {
        return answer("storeAddGroupToGroup", membership(member, container));
    }
    ProviderResult storeAddUserToGroup(const UserManagerUser& user,
                                       const UserManagerGroup& group) override {
        return answer("storeAddUserToGroup", membership(user, group));
    }
    ProviderResult storeRemoveGroupFromGroup(const UserManagerGroup& member,
                                             const UserManagerGroup& container) override {
        return answer("storeRemoveGroupFromGroup", membership(member, container));
    }
    ProviderResult storeRemoveUserFromGroup(const UserManagerUser& user,
                                            const UserManagerGroup& group) override {
        return answer("storeRemoveUserFromGroup", membership(user, group));
    }
    ProviderResult storeUserPermission(const wxString& login,
                                       const UserManagerPermission& entry) override {
        // The entry passed in and the entry held are written side by side: "anna Report=Deny
        // (model Allow)" tells that the model still had the old value. "-" stands for an unknown
        // login, "none" for a login without an entry for this object.
        const UserManagerUser* model = user(login);
        return answer("storeUserPermission",
                      text(login) + " " + entryText(entry) + " (model " +
                          (model ? heldEntry(model->permissions(), entry.objectName()) : "-") +
                          ")");
    }
    ProviderResult storeGroupPermission(const wxString& name,
                                        const UserManagerPermission& entry) override {
        const UserManagerGroup* model = group(name);
        return answer("storeGroupPermission",
                      text(name) + " " + entryText(entry) + " (model " +
                          (model ? heldEntry(model->permissions(), entry.objectName()) : "-") +
                          ")");
    }

    static std::string text(const wxString& value) { return value.utf8_string(); }

    static std::string valueText(PermissionValue value) {
        switch (value) {
        case pvDeny:
            return "Deny";
        case pvAllow:
            return "Allow";
        case pvNeutral:
            return "Neutral";
        }
        // Reached by a value outside the three enumerators, since each of them returns above.
        return "?";
    }

private:
    ProviderResult answer(const std::string& operation, const std::string& detail) {
        // Logged before the refusal check, so a refused operation appears in calls as well.
        calls.push_back(operation + " " + detail);
        if (failing.contains(operation))
            return {wxString::FromUTF8("Database refused " + operation), false};
        return {wxString::FromUTF8("Done: " + operation), true};
    }

    std::string held(const wxString& login) const {
        return user(login) ? " (in model)" : " (not in model)";
    }
    std::string heldGroup(const wxString& name) const {
        return group(name) ? " (in model)" : " (not in model)";
    }
    // Asks the container's own set of subgroups, so the suffix tells whether the link existed at
    // the time of the call: "(linked)" on a removal means the model had not yet let go of it.
    static std::string membership(const UserManagerGroup& member,
                                  const UserManagerGroup& container) {
        return text(member.name()) + " in " + text(container.name()) +
               (container.subGroups().contains(member.name()) ? " (linked)" : " (not linked)");
    }
    static std::string membership(const UserManagerUser& user, const UserManagerGroup& group) {
        return text(user.login()) + " in " + text(group.name()) +
               (group.users().contains(user.login()) ? " (linked)" : " (not linked)");
    }
    static std::string entryText(const UserManagerPermission& entry) {
        return text(entry.objectName()) + "=" + valueText(entry.value());
    }
    // An absent entry gives "none", which keeps it apart from an entry that is present with the
    // value Neutral.
    static std::string heldEntry(const PermissionMap& entries, const wxString& object) {
        const auto found = entries.find(object);
        return found == entries.end() ? "none" : valueText(found->second->value());
    }
};

// Names as plain strings, for comparisons that print well.
inline std::vector<std::string> names(const wxArrayString& list) {
    // Keeps the order and any duplicates of the list, so an expected value has to name them in the
    // same order.
    std::vector<std::string> out;
    for (const wxString& name : list)
        out.push_back(name.utf8_string());
    return out;
}

inline std::vector<std::string> names(const NameSet& set) {
    std::vector<std::string> out;
    for (const wxString& name : set)
        out.push_back(name.utf8_string());
    return out;
}

} // namespace tavelon::ui::test
