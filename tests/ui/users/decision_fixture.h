#pragma once

#include "recording_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavelon::ui::test {

// One permission given while loading: to a user, or to a group when the name starts with '@'.
struct Grant {
    std::string who;
    std::string object;
    PermissionValue value;
};

// A small model for the access decision, loaded as the SQL store loads one:
//
//   objects   System -> Dialogs -> Report, System -> Settings, System -> report
//   groups    A, B, Zeta, alpha; Staff inside Office inside Company
//   users     anna (A, B), Anna (none), bob (Staff), cecil (none), dora (B, Staff),
//             erik (Zeta, alpha)
class DecisionModel {
public:
    DecisionModel() {
        AccessManagerObject* system = store.registerObject(nullptr, "System", -1);
        AccessManagerObject* dialogs = store.registerObject(system, "Dialogs", -1);
        store.registerObject(dialogs, "Report", -1);
        store.registerObject(system, "Settings", -1);
        store.registerObject(system, "report", -1);

        for (const char* name : {"A", "B", "Zeta", "alpha", "Staff", "Office", "Company"})
            store.newGroup(name, "");
        store.group("Office")->linkSubGroup(*store.group("Staff"));
        store.group("Company")->linkSubGroup(*store.group("Office"));

        member("anna", {"A", "B"});
        member("Anna", {});
        member("bob", {"Staff"});
        member("cecil", {});
        member("dora", {"B", "Staff"});
        member("erik", {"Zeta", "alpha"});
    }

    void grant(const std::vector<Grant>& grants) {
        for (const Grant& g : grants) {
            const wxString object = wxString::FromUTF8(g.object);
            if (g.who[0] == '@') {
                UserManagerGroup* group = store.group(wxString::FromUTF8(g.who.substr(1)));
                ASSERT_NE(group, nullptr) << g.who;
                store.loadGroupPermission(object, group, g.value);
            } else {
                UserManagerUser* user = store.user(wxString::FromUTF8(g.who));
                ASSERT_NE(user, nullptr) << g.who;
                store.loadUserPermission(object, user, g.value);
            }
        }
    }

    RecordingStore store;

private:
    void member(const char* login, std::vector<const char*> groups) {
        UserManagerUser* user = store.newUser(login, "", "", "");
        for (const char* name : groups)
            store.group(name)->linkUser(*user);
    }
};

} // namespace tavelon::ui::test
