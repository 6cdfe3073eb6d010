/*
 * Checks how a model of users, groups and permissions changes together with its storage, using a
 * store that records the storage calls and can be told to refuse them by name. Two tables of cases
 * drive most of it: operations run once accepted and once refused, and requests the model must
 * turn down before storage is asked. Unchanged state is proved by comparing modelText taken before
 * and after. The remaining tests cover who owns a record after a call, the sorted name lists, the
 * loading functions that bypass storage, and the debug log lines.
 */
#include "model_text.h"
#include "recording_store.h"
#include "tavelon/test/log_capture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using tavelon::ui::AccessManagerObject;
using tavelon::ui::PermissionValue;
using tavelon::ui::ProviderResult;
using tavelon::ui::pvAllow;
using tavelon::ui::pvDeny;
using tavelon::ui::pvNeutral;
using tavelon::ui::UserManagerGroup;
using tavelon::ui::UserManagerPermission;
using tavelon::ui::UserManagerUser;
using tavelon::ui::test::modelText;
using tavelon::ui::test::names;
using tavelon::ui::test::RecordingStore;
using Names = std::vector<std::string>;

// anna (Anna Nowak, in Staff) and bob; Team inside Staff inside Office, and Guests; anna is
// allowed Dialogs, Staff is denied System.
class Model {
public:
    // Everything is put in through the loading functions, which record no storage call, so a test
    // finds store.calls empty when it starts. Records come before the links and permissions that
    // refer to them.
    Model() {
        AccessManagerObject* system = store.registerObject(nullptr, "System", -1);
        // Dialogs lies below System, which is registered without a parent.
        store.registerObject(system, "Dialogs", -1);
        UserManagerUser* anna = store.newUser("anna", "Anna", "Nowak", "hash-a");
        store.newUser("bob", "Bob", "Lis", "hash-b");
        UserManagerGroup* staff = store.newGroup("Staff", "People");
        // Together with the next line this makes a chain of three, Office over Staff over Team,
        // which the refusals of circular membership rely on.
        store.newGroup("Office", "Rooms")->linkSubGroup(*staff);
        staff->linkSubGroup(*store.newGroup("Team", ""));
        store.newGroup("Guests", "");
        staff->linkUser(*anna);
        store.loadUserPermission("Dialogs", anna, pvAllow);
        store.loadGroupPermission("System", staff, pvDeny);
    }

    // Dereferences without a check, so it suits only names known to be in the model. Where a
    // record may be missing, the tests ask store.user() and compare with null.
    UserManagerUser& user(const char* login) { return *store.user(login); }
    UserManagerGroup& group(const char* name) { return *store.group(name); }
    // The entry belongs to the caller until setUserPermission or setGroupPermission accepts it;
    // making one does not change the model.
    std::unique_ptr<UserManagerPermission> entry(const char* object, PermissionValue value) {
        return std::make_unique<UserManagerPermission>(store.accessObject(object), value);
    }

    RecordingStore store;
};

// One case serves two tests, one with storage accepting and one with it refusing, so act has to
// work on any fresh Model and keep no state between runs.
struct OperationCase {
    const char* what;
    // GoogleTest finds this by argument-dependent lookup and prints the case's description instead
    // of the raw bytes of the struct.
    friend void PrintTo(const OperationCase& c, std::ostream* os) { *os << c.what; }
    std::function<ProviderResult(Model&)> act;
    // The storage operation, and its call as the store saw it: storage is asked before the
    // model changes.
    std::string operation;
    // Compared after the operation's name and a blank, as in "storeAddUser cecil (not in model)".
    // The part in brackets is the model's state at the moment of the call, which is how the order
    // of storage first, model second is checked.
    std::string call;
    // The model after storage accepted.
    std::function<void(Model&)> accepted;
};

// The fixture only carries the parameter; the Model is built inside the test bodies, so no case
// sees the changes of another.
class ModelOperation : public testing::TestWithParam<OperationCase> {};

TEST_P(ModelOperation, ChangesTheModelOnlyAfterStorageAccepted) {
    const OperationCase& c = GetParam();
    Model model;
    const ProviderResult result = c.act(model);
    EXPECT_TRUE(result.ok) << c.what;
    EXPECT_EQ(result.message, "Done: " + c.operation) << c.what;
    // Comparing with a list of one also catches a second storage call, not just a missing or wrong
    // one.
    EXPECT_EQ(model.store.calls, std::vector<std::string>{c.operation + " " + c.call}) << c.what;
    c.accepted(model);
}

TEST_P(ModelOperation, LeavesTheModelAsItWasWhenStorageFails) {
    const OperationCase& c = GetParam();
    Model model;
    // Taken before the refusal is set up and the operation runs, as the text to return to.
    const std::string before = modelText(model.store);
    // Refusal goes by operation name, so an operation that called a different storage function
    // would succeed here and fail the test.
    model.store.failing.insert(c.operation);
    const ProviderResult result = c.act(model);
    EXPECT_FALSE(result.ok) << c.what;
    EXPECT_EQ(result.message, "Database refused " + c.operation) << c.what;
    // A refused call is recorded all the same, which shows that storage was really asked and that
    // the failure did not come from an earlier check.
    EXPECT_EQ(model.store.calls, std::vector<std::string>{c.operation + " " + c.call}) << c.what;
    // Comparing the whole text catches a half-done change, such as a link removed on one side
    // only.
    EXPECT_EQ(modelText(model.store), before) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelOperation,
    testing::Values(
        OperationCase{"add a user",
                      [](Model& m) {
                          // The caller builds the record and hands over its unique_ptr by
                          // reference, so the model can take it on success and leave it alone on
                          // failure.
                          auto user = std::make_unique<UserManagerUser>("cecil", "Cecil", "Wrona",
                                                                        "hash-c", &m.store);
                          return m.store.addUser(user);
                      },
                      "storeAddUser", "cecil (not in model)",
                      [](Model& m) {
                          ASSERT_NE(m.store.user("cecil"), nullptr);
                          // Tests for the owner because the record must point back to the store
                          // that now holds it.
                          EXPECT_EQ(m.store.user("cecil")->owner(), &m.store);
                          EXPECT_EQ(names(m.store.loginList()), (Names{"anna", "bob", "cecil"}));
                      }},
        OperationCase{"add a user whose login differs only in case",
                      [](Model& m) {
                          auto user =
                              std::make_unique<UserManagerUser>("Anna", "", "", "", &m.store);
                          return m.store.addUser(user);
                      },
                      "storeAddUser", "Anna (not in model)",
                      [](Model& m) {
                          // Logins are case-sensitive keys, so both records exist side by side. In
                          // the list "Anna" comes first because 'A' (65) is less than 'a' (97).
                          EXPECT_NE(m.store.user("Anna"), m.store.user("anna"));
                          EXPECT_EQ(names(m.store.loginList()), (Names{"Anna", "anna", "bob"}));
                      }},
        OperationCase{"modify a user",
                      [](Model& m) {
                          // The login is not among the arguments, so the record keeps its key and
                          // its place in the list. The recorded "(model Anna)" shows the old first
                          // name still in place while storage is asked.
                          return m.store.modifyUser(m.user("anna"), "Ann", "Kowalska", "hash-n");
                      },
                      "storeModifyUser", "anna Ann Kowalska hash-n (model Anna)",
                      [](Model& m) {
                          EXPECT_EQ(m.user("anna").firstName(), "Ann");
                          EXPECT_EQ(m.user("anna").lastName(), "Kowalska");
                          EXPECT_EQ(m.user("anna").password(), "hash-n");
                          EXPECT_EQ(m.user("anna").login(), "anna");
                      }},
        OperationCase{"remove a user who belongs to a group",
                      [](Model& m) { return m.store.removeUser("anna"); }, "storeRemoveUser",
                      "anna (in model)",
                      [](Model& m) {
                          EXPECT_EQ(m.store.user("anna"), nullptr);
                          // The group's side of the membership has to go with the user, or Staff
                          // would still list someone the model no longer has.
                          EXPECT_TRUE(m.group("Staff").users().empty());
                          EXPECT_EQ(names(m.store.loginList()), Names{"bob"});
                      }},
        OperationCase{"add a group",
                      [](Model& m) {
                          auto group =
                              std::make_unique<UserManagerGroup>("Admins", "All", &m.store);
                          return m.store.addGroup(group);
                      },
                      "storeAddGroup", "Admins (not in model)",
                      [](Model& m) {
                          ASSERT_NE(m.store.group("Admins"), nullptr);
                          EXPECT_EQ(m.store.group("Admins")->owner(), &m.store);
                          EXPECT_EQ(names(m.store.groupList()),
                                    (Names{"Admins", "Guests", "Office", "Staff", "Team"}));
                      }},
        OperationCase{"modify a group",
                      [](Model& m) { return m.store.modifyGroup(m.group("Staff"), "Ludzie"); },
                      "storeModifyGroup", "Staff Ludzie (model People)",
                      [](Model& m) { EXPECT_EQ(m.group("Staff").description(), "Ludzie"); }},
        OperationCase{
            "remove a group that has users, a member group and a container",
            [](Model& m) { return m.store.removeGroup("Staff"); }, "storeRemoveGroup",
            "Staff (in model)",
            [](Model& m) {
                // Staff is linked in three directions: to its user anna, to its container Office
                // and to its member Team. Each of them has to let go of it, as the checks below
                // ask one by one.
                EXPECT_EQ(m.store.group("Staff"), nullptr);
                EXPECT_EQ(names(m.store.groupList()), (Names{"Guests", "Office", "Team"}));
                EXPECT_TRUE(m.user("anna").groups().empty());
                EXPECT_TRUE(m.group("Office").subGroups().empty());
                EXPECT_TRUE(m.group("Team").parentGroups().empty());
                // Members stay; they only lose the membership.
                EXPECT_NE(m.store.user("anna"), nullptr);
                EXPECT_NE(m.store.group("Team"), nullptr);
                // Searching the whole text for the name finds leftovers that the separate checks
                // do not look at.
                EXPECT_EQ(modelText(m.store).find("Staff"), std::string::npos)
                    << modelText(m.store);
            }},
        OperationCase{
            "add a group to a group",
            [](Model& m) { return m.store.addGroupToGroup(m.group("Guests"), m.group("Office")); },
            "storeAddGroupToGroup", "Guests in Office (not linked)",
            [](Model& m) {
                // A membership is kept on both sides, so the container's list and the member's
                // parents are both checked; code that updates one alone breaks walks in the other
                // direction.
                EXPECT_EQ(names(m.group("Office").subGroups()), (Names{"Guests", "Staff"}));
                EXPECT_EQ(names(m.group("Guests").parentGroups()), Names{"Office"});
            }},
        OperationCase{"remove a group from a group",
                      [](Model& m) {
                          return m.store.removeGroupFromGroup(m.group("Staff"), m.group("Office"));
                      },
                      "storeRemoveGroupFromGroup", "Staff in Office (linked)",
                      [](Model& m) {
                          // Both sides of the link are undone, while the two groups themselves
                          // stay.
                          EXPECT_TRUE(m.group("Office").subGroups().empty());
                          EXPECT_TRUE(m.group("Staff").parentGroups().empty());
                      }},
        OperationCase{
            "add a user to a group",
            [](Model& m) { return m.store.addUserToGroup(m.user("bob"), m.group("Staff")); },
            "storeAddUserToGroup", "bob in Staff (not linked)",
            [](Model& m) {
                // Bob is linked after anna and also listed after her; the user's own list of
                // groups must change in the same step.
                EXPECT_EQ(names(m.group("Staff").users()), (Names{"anna", "bob"}));
                EXPECT_EQ(names(m.user("bob").groups()), Names{"Staff"});
            }},
        OperationCase{
            "remove a user from a group",
            [](Model& m) { return m.store.removeUserFromGroup(m.user("anna"), m.group("Staff")); },
            "storeRemoveUserFromGroup", "anna in Staff (linked)",
            [](Model& m) {
                EXPECT_TRUE(m.group("Staff").users().empty());
                EXPECT_TRUE(m.user("anna").groups().empty());
            }},
        OperationCase{"give a user a permission",
                      [](Model& m) {
                          auto entry = m.entry("System", pvDeny);
                          return m.store.setUserPermission("anna", entry);
                      },
                      "storeUserPermission", "anna System=Deny (model none)",
                      [](Model& m) {
                          // Anna starts with an entry for Dialogs, so a second one for System
                          // makes two; a size of one would mean the new entry had pushed the old
                          // one out.
                          EXPECT_EQ(m.user("anna").permissions().at("System")->value(), pvDeny);
                          EXPECT_EQ(m.user("anna").permissions().size(), 2u);
                      }},
        OperationCase{"a neutral permission removes the user's entry",
                      [](Model& m) {
                          // Neutral is represented by having no entry. Anna's only entry is Allow
                          // for Dialogs, so setting it to Neutral leaves her list empty instead of
                          // holding a third value.
                          auto entry = m.entry("Dialogs", pvNeutral);
                          return m.store.setUserPermission("anna", entry);
                      },
                      "storeUserPermission", "anna Dialogs=Neutral (model Allow)",
                      [](Model& m) { EXPECT_TRUE(m.user("anna").permissions().empty()); }},
        OperationCase{"replace a group's permission",
                      [](Model& m) {
                          auto entry = m.entry("System", pvAllow);
                          return m.store.setGroupPermission("Staff", entry);
                      },
                      "storeGroupPermission", "Staff System=Allow (model Deny)",
                      [](Model& m) {
                          // Deny becomes Allow in the same place: an object has at most one entry
                          // per group, so the size stays at one.
                          ASSERT_EQ(m.group("Staff").permissions().size(), 1u);
                          EXPECT_EQ(m.group("Staff").permissions().at("System")->value(), pvAllow);
                      }},
        OperationCase{"a neutral permission removes the group's entry",
                      [](Model& m) {
                          auto entry = m.entry("System", pvNeutral);
                          return m.store.setGroupPermission("Staff", entry);
                      },
                      "storeGroupPermission", "Staff System=Neutral (model Deny)",
                      [](Model& m) { EXPECT_TRUE(m.group("Staff").permissions().empty()); }}),
    [](const testing::TestParamInfo<OperationCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so the index is
        // used and not the description. A case inserted in the middle therefore renumbers the ones
        // after it.
        return "Case" + std::to_string(info.index);
    });

// There is no storage operation to name here, because the model must refuse by itself. The message
// is compared in full, so changing a text in the model means changing it here too.
struct RefusalCase {
    const char* what;
    friend void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.what; }
    std::function<ProviderResult(Model&)> act;
    const char* message;
};

class ModelRefusal : public testing::TestWithParam<RefusalCase> {};

TEST_P(ModelRefusal, AsksNoStorageAndChangesNothing) {
    const RefusalCase& c = GetParam();
    Model model;
    const std::string before = modelText(model.store);
    const ProviderResult result = c.act(model);
    EXPECT_FALSE(result.ok) << c.what;
    EXPECT_EQ(result.message, c.message) << c.what;
    // An empty list shows that the check comes before the storage call; a refusal made afterwards
    // would leave the tables ahead of the model.
    EXPECT_TRUE(model.store.calls.empty()) << c.what;
    EXPECT_EQ(modelText(model.store), before) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelRefusal,
    testing::Values(
        RefusalCase{"a login in use",
                    [](Model& m) {
                        // The first name differs from the existing anna's, so overwriting her
                        // record instead of refusing would show in the model text.
                        auto user =
                            std::make_unique<UserManagerUser>("anna", "Other", "", "", &m.store);
                        return m.store.addUser(user);
                    },
                    "Selected login name is used already"},
        RefusalCase{"a group name in use",
                    [](Model& m) {
                        auto group = std::make_unique<UserManagerGroup>("Staff", "", &m.store);
                        return m.store.addGroup(group);
                    },
                    "Selected group name is used already"},
        RefusalCase{
            "a group into itself",
            [](Model& m) { return m.store.addGroupToGroup(m.group("Staff"), m.group("Staff")); },
            "A group cannot belong to itself or to a group below it"},
        RefusalCase{
            "a group into its member",
            [](Model& m) { return m.store.addGroupToGroup(m.group("Office"), m.group("Staff")); },
            "A group cannot belong to itself or to a group below it"},
        RefusalCase{
            "a group into a group two levels below it",
            [](Model& m) { return m.store.addGroupToGroup(m.group("Office"), m.group("Team")); },
            "A group cannot belong to itself or to a group below it"},
        RefusalCase{"a permission for a login no user bears",
                    [](Model& m) {
                        // The existing user is "anna"; the lookup does not ignore case, so "Anna"
                        // finds nobody.
                        auto entry = m.entry("System", pvAllow);
                        return m.store.setUserPermission("Anna", entry);
                    },
                    "Selected user does not exist"},
        RefusalCase{"a permission for a name no group bears",
                    [](Model& m) {
                        // The same rule for groups: "staff" is not "Staff".
                        auto entry = m.entry("System", pvAllow);
                        return m.store.setGroupPermission("staff", entry);
                    },
                    "Selected group does not exist"},
        RefusalCase{"a permission entry without object",
                    [](Model& m) {
                        // An entry made without arguments has no object, and so nothing under
                        // which it could be filed.
                        auto entry = std::make_unique<UserManagerPermission>();
                        return m.store.setUserPermission("anna", entry);
                    },
                    "No protected object is selected"},
        RefusalCase{"no user record",
                    [](Model& m) {
                        // An empty pointer has to be answered with a message and must not be
                        // dereferenced.
                        std::unique_ptr<UserManagerUser> none;
                        return m.store.addUser(none);
                    },
                    "No user was given"}),
    [](const testing::TestParamInfo<RefusalCase>& info) {
        return "Case" + std::to_string(info.index);
    });

TEST(ModelOwnership, ARefusedRecordStaysWithTheCaller) {
    Model model;
    // The two halves cover the two ways to fail: here storage refuses, while the user below is
    // turned down by the model because the login is taken.
    model.store.failing.insert("storeAddGroup");
    auto group = std::make_unique<UserManagerGroup>("Admins", "", &model.store);
    const UserManagerGroup* built = group.get();
    EXPECT_FALSE(model.store.addGroup(group).ok);
    // The same address shows that the record was not moved away and replaced by a copy, so the
    // caller can correct it and try again.
    EXPECT_EQ(group.get(), built);
    EXPECT_EQ(model.store.group("Admins"), nullptr);
    // The name list is kept beside the records, so a refusal must leave no trace in it either.
    EXPECT_EQ(model.store.groupList().Index("Admins"), wxNOT_FOUND);

    auto user = std::make_unique<UserManagerUser>("anna", "", "", "", &model.store);
    const UserManagerUser* duplicate = user.get();
    EXPECT_FALSE(model.store.addUser(user).ok);
    EXPECT_EQ(user.get(), duplicate);
    // The model must still hold its own anna and not the rejected duplicate.
    EXPECT_NE(model.store.user("anna"), duplicate);
}

TEST(ModelOwnership, AnAcceptedRecordPassesToTheModel) {
    Model model;
    // The record is built without an owner, which is no obstacle to adding it.
    auto group = std::make_unique<UserManagerGroup>("Admins", "", nullptr);
    const UserManagerGroup* built = group.get();
    ASSERT_TRUE(model.store.addGroup(group).ok);
    // The caller's pointer is emptied on success. The check below compares addresses to show that
    // the model keeps this very object and not a copy, so pointers to it stay good.
    EXPECT_EQ(group, nullptr);
    EXPECT_EQ(model.store.group("Admins"), built);
}

TEST(ModelOwnership, APermissionEntryPassesOnlyWhenAccepted) {
    Model model;
    model.store.failing.insert("storeGroupPermission");
    auto entry = model.entry("Dialogs", pvAllow);
    EXPECT_FALSE(model.store.setGroupPermission("Staff", entry).ok);
    // The entry is used again for the second try, so the test must stop here if the refusal has
    // consumed it.
    ASSERT_NE(entry, nullptr);
    EXPECT_FALSE(model.store.group("Staff")->permissions().contains("Dialogs"));

    // From here storage accepts again, and the same entry that was refused now goes through.
    model.store.failing.clear();
    const UserManagerPermission* built = entry.get();
    ASSERT_TRUE(model.store.setGroupPermission("Staff", entry).ok);
    EXPECT_EQ(entry, nullptr);
    // The stored entry is the caller's own object, handed over and not copied.
    EXPECT_EQ(model.store.group("Staff")->permissions().at("Dialogs").get(), built);
}

TEST(ModelLists, LoginAndGroupListsStaySortedCaseSensitively) {
    RecordingStore store;
    // These come in through loading and the next ones through addUser(), in no sorted order, so
    // both ways have to find the right place in the list.
    for (const char* login : {"bob", "Zed", "anna"})
        store.newUser(login, "", "", "");
    // The bytes \xc4\x87 are UTF-8 for the letter U+0107. Ordering by code puts capitals first,
    // then small letters, then this one: Anna, Zed, adam, anna, bob, and the word starting with it
    // last.
    for (const char* login : {"Anna", "\xc4\x87ma", "adam"}) {
        auto user =
            std::make_unique<UserManagerUser>(wxString::FromUTF8(login), "", "", "", &store);
        ASSERT_TRUE(store.addUser(user).ok) << login;
    }
    EXPECT_EQ(names(store.loginList()),
              (Names{"Anna", "Zed", "adam", "anna", "bob", "\xc4\x87ma"}));
    // Removing "anna" must leave "Anna" in place, since the two differ in case.
    ASSERT_TRUE(store.removeUser("anna").ok);
    EXPECT_EQ(names(store.loginList()), (Names{"Anna", "Zed", "adam", "bob", "\xc4\x87ma"}));

    for (const char* name : {"staff", "Office", "Admins"})
        store.newGroup(name, "");
    auto group = std::make_unique<UserManagerGroup>("Board", "", &store);
    ASSERT_TRUE(store.addGroup(group).ok);
    // "staff" was added first but comes last, because small letters sort after capitals.
    EXPECT_EQ(names(store.groupList()), (Names{"Admins", "Board", "Office", "staff"}));
    ASSERT_TRUE(store.removeGroup("Office").ok);
    EXPECT_EQ(names(store.groupList()), (Names{"Admins", "Board", "staff"}));

    // The rebuilds give the same lists.
    store.rebuildLoginList();
    store.rebuildGroupList();
    EXPECT_EQ(names(store.loginList()), (Names{"Anna", "Zed", "adam", "bob", "\xc4\x87ma"}));
    EXPECT_EQ(names(store.groupList()), (Names{"Admins", "Board", "staff"}));
}

TEST(ModelLists, LookupsOfUnknownNamesAddNothing) {
    Model model;
    const std::string before = modelText(model.store);
    // The lookups must not create what they do not find, as operator[] on a standard map would.
    EXPECT_EQ(model.store.user("ghost"), nullptr);
    EXPECT_EQ(model.store.group("ghost"), nullptr);
    EXPECT_FALSE(model.store.checkAccess("ghost", "System"));
    EXPECT_EQ(modelText(model.store), before);
    auto user = std::make_unique<UserManagerUser>("ghost", "", "", "", &model.store);
    // Had a lookup left an empty record behind, this would be refused as a login in use.
    EXPECT_TRUE(model.store.addUser(user).ok);
    EXPECT_EQ(model.store.calls, std::vector<std::string>{"storeAddUser ghost (not in model)"});
}

TEST(ModelLoading, ANameLoadedTwiceKeepsItsFirstRecordAndOnePlace) {
    RecordingStore store;
    UserManagerUser* first = store.newUser("anna", "Anna", "Nowak", "h1");
    // Loading a known login returns the existing record and drops the new data, so pointers and
    // links made to the first one stay right.
    EXPECT_EQ(store.newUser("anna", "Other", "Person", "h2"), first);
    EXPECT_EQ(store.user("anna")->firstName(), "Anna");
    EXPECT_EQ(names(store.loginList()), Names{"anna"});

    UserManagerGroup* group = store.newGroup("Staff", "People");
    EXPECT_EQ(store.newGroup("Staff", "Other"), group);
    EXPECT_EQ(store.group("Staff")->description(), "People");
    EXPECT_EQ(names(store.groupList()), Names{"Staff"});
    EXPECT_EQ(group->owner(), &store);
    EXPECT_EQ(first->owner(), &store);
    // Loading describes what is already stored, so it must not write anything back.
    EXPECT_TRUE(store.calls.empty());
}

TEST(ModelLoading, OnlyDenyAndAllowOfAKnownRecordAreLoaded) {
    Model model;
    UserManagerUser* bob = model.store.user("bob");
    const AccessManagerObject* system = model.store.accessObject("System");
    // The calls down to the check for an empty list must all be ignored: a neutral value, a number
    // outside the three values, no user, no object and an empty object name.
    model.store.loadUserPermission(system, bob, pvNeutral);
    model.store.loadUserPermission(system, bob, static_cast<PermissionValue>(3));
    model.store.loadUserPermission(system, nullptr, pvAllow);
    // The cast selects the overload taking an object pointer; the next line uses the one that
    // takes a name.
    model.store.loadUserPermission(static_cast<const AccessManagerObject*>(nullptr), bob, pvAllow);
    model.store.loadUserPermission(wxString(), bob, pvAllow);
    EXPECT_TRUE(bob->permissions().empty());

    model.store.loadUserPermission(system, bob, pvAllow);
    // Unlike users and groups, where the first record stays, a permission loaded twice keeps the
    // later value: Allow, then Deny, gives one entry with Deny.
    model.store.loadUserPermission(system, bob, pvDeny);
    ASSERT_EQ(bob->permissions().size(), 1u);
    EXPECT_EQ(bob->permissions().at("System")->value(), pvDeny);

    UserManagerGroup* guests = model.store.group("Guests");
    // Groups follow the same rules as users: neutral is skipped, a null group is passed over, and
    // Allow is taken.
    model.store.loadGroupPermission(system, guests, pvNeutral);
    model.store.loadGroupPermission(system, nullptr, pvDeny);
    EXPECT_TRUE(guests->permissions().empty());
    model.store.loadGroupPermission(system, guests, pvAllow);
    EXPECT_EQ(guests->permissions().at("System")->value(), pvAllow);
    EXPECT_TRUE(model.store.calls.empty());
}

} // namespace

namespace {

// Every change of the users and groups stored is one line of the debug log, naming what changed
// and whose, never a password; a change storage refused writes none.
TEST(ModelLog, EachStoredChangeIsOneLineWithoutThePassword) {
    // The expected line is UTF-8 text, since some descriptions hold Polish letters; it is
    // converted before the comparison.
    struct Case {
        const char* what;
        std::function<ProviderResult(Model&)> act;
        const char* line;
    };
    const Case cases[] = {
        {"add user",
         [](Model& m) {
             // The password is a word that occurs nowhere else in the case, so finding it in the
             // log can only mean that it leaked from the record.
             auto user =
                 std::make_unique<UserManagerUser>("ewa", "Ewa", "Kos", "tajne-haslo", nullptr);
             return m.store.addUser(user);
         },
         "Users: user \"ewa\" added (Ewa Kos)"},
        {"change user",
         [](Model& m) {
             // The expected line says that the password changed but not what it is.
             return m.store.modifyUser(m.user("anna"), "Anna", "Kowalska", "tajne-haslo");
         },
         "Users: user \"anna\" changed (Anna Kowalska, password changed)"},
        {"remove user", [](Model& m) { return m.store.removeUser("bob"); },
         "Users: user \"bob\" removed"},
        {"add group",
         [](Model& m) {
             auto group = std::make_unique<UserManagerGroup>("Admins", "Zarząd", nullptr);
             return m.store.addGroup(group);
         },
         "Users: group \"Admins\" added (Zarząd)"},
        {"change group", [](Model& m) { return m.store.modifyGroup(m.group("Guests"), "Goście"); },
         "Users: group \"Guests\" changed (Goście)"},
        {"remove group", [](Model& m) { return m.store.removeGroup("Guests"); },
         "Users: group \"Guests\" removed"},
        {"user into group",
         [](Model& m) { return m.store.addUserToGroup(m.user("bob"), m.group("Guests")); },
         "Users: user \"bob\" added to group \"Guests\""},
        {"user out of group",
         [](Model& m) { return m.store.removeUserFromGroup(m.user("anna"), m.group("Staff")); },
         "Users: user \"anna\" removed from group \"Staff\""},
        {"group into group",
         [](Model& m) { return m.store.addGroupToGroup(m.group("Guests"), m.group("Office")); },
         "Users: group \"Guests\" added to group \"Office\""},
        {"group out of group",
         [](Model& m) { return m.store.removeGroupFromGroup(m.group("Team"), m.group("Staff")); },
         "Users: group \"Team\" removed from group \"Staff\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both runs start from a fresh Model, so a change accepted in the first cannot influence
        // the refused one.
        for (const bool refused : {false, true}) {
            Model model;
            // All ten storage operations used by the cases are refused at once, so a case does not
            // have to name its own. A case with a new operation needs its name added here, or its
            // refused run would succeed.
            if (refused)
                for (const char* operation :
                     {"storeAddUser", "storeModifyUser", "storeRemoveUser", "storeAddGroup",
                      "storeModifyGroup", "storeRemoveGroup", "storeAddUserToGroup",
                      "storeRemoveUserFromGroup", "storeAddGroupToGroup",
                      "storeRemoveGroupFromGroup"})
                    model.store.failing.insert(operation);
            // Capturing starts after the Model is built and the refusals are set, so the records
            // come from the operation alone.
            const tavelon::test::LogCapture log;
            EXPECT_EQ(c.act(model).ok, !refused);
            std::vector<wxString> lines;
            for (const auto& [level, message] : log.records())
                if (message.StartsWith("Users: "))
                    lines.push_back(message);
            if (refused) {
                EXPECT_TRUE(lines.empty());
            } else {
                // Stops this test before lines[0] is read from an empty list.
                ASSERT_EQ(lines.size(), 1u);
                EXPECT_EQ(lines[0], wxString::FromUTF8(c.line));
            }
            // Searches all captured messages, not just those with the prefix, and does so after a
            // refusal too, when an error message might quote the record.
            EXPECT_FALSE(log.anyContains("tajne-haslo"));
        }
    }
}

} // namespace
