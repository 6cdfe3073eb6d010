/*
 * Runs the logic behind the user and group dialogs without opening a window, against a store that
 * logs its writes in calls and refuses those named in failing. A test builds its users and groups
 * first, then creates the logic for an existing name or for an empty one, which means adding. It
 * toggles memberships in pending(), hands the entries to validate() and compares the logged
 * writes, the linked groups and the boxes caught by the prompter. Since validate() writes the
 * account or group first and the memberships after it, the expected lists depend on order as well
 * as content.
 */
#include "recording_store.h"

#include "platform/prompter.h"
#include "ui/users/group_edit.h"
#include "ui/users/password_hash.h"
#include "ui/users/user_edit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::ui::groupChoicesFor;
using tavelon::ui::GroupDialogLogic;
using tavelon::ui::PendingMemberships;
using tavelon::ui::UserDialogEntries;
using tavelon::ui::UserDialogLogic;
using tavelon::ui::test::names;
using tavelon::ui::test::RecordingStore;

using Strings = std::vector<std::string>;

// Non-ASCII literals have to pass through here: a wxString built straight from a char pointer is
// converted with the current locale, which could garble "Łukasz" or "Żółtowska". Plain ASCII
// literals are used without it.
wxString utf8(const char* text) {
    return wxString::FromUTF8(text);
}

// Keeps the set's own iteration order, so a comparison with an expected list checks the sorting of
// the set too, not just its members.
Strings setNames(const std::set<wxString>& set) {
    Strings out;
    for (const wxString& name : set)
        out.push_back(name.utf8_string());
    return out;
}

// Gives each message box as "caption: text" in the order shown, so one comparison covers the
// number of boxes, their order and their wording.
Strings boxes(const RecordingPrompter& prompter) {
    Strings out;
    for (const auto& call : prompter.calls())
        out.push_back(call.caption + ": " + call.text);
    return out;
}

// "anna" with a password and "gosc" without one, and the groups A to E with anna in B and D.
struct Model {
    // None of these setup calls leaves an entry in the store's calls, so a test can compare that
    // list with exactly what validate() wrote.
    Model() {
        store.newUser("anna", "Anna", "Nowak", *tavelon::ui::hashPassword("tajne"));
        store.newUser("gosc", "", "", "");
        // Created from E down to A, so a test that expects A to E in order would fail if the
        // groups were merely listed as they were created.
        for (const char* name : {"E", "D", "C", "B", "A"})
            store.newGroup(name, "");
        store.group("B")->linkUser(*store.user("anna"));
        store.group("D")->linkUser(*store.user("anna"));
    }
    RecordingStore store;
};

// One row of the OK button's truth table. Each row gets a fresh Model, so rows cannot influence
// one another.
struct OkCase {
    const char* name;
    const char* login; // modify mode for anna or gosc, add mode for ""
    const char* typedLogin;
    const char* password;
    const char* confirmation;
    bool enabled;
};

class UserDialogOk : public ::testing::TestWithParam<OkCase> {};

TEST_P(UserDialogOk, FollowsTheRule) {
    const OkCase& c = GetParam();
    Model model;
    UserDialogLogic logic(model.store, nullptr, c.login);
    UserDialogEntries entries = logic.initialEntries();
    // In modify mode the login from initialEntries() stays, and typedLogin is ignored; the rows
    // for anna and gosc leave it empty.
    if (!logic.modifyMode())
        entries.login = utf8(c.typedLogin);
    entries.password = utf8(c.password);
    entries.confirmation = utf8(c.confirmation);
    EXPECT_EQ(logic.okEnabled(entries), c.enabled);
}

// An empty pair means "keep the password" and is enough for anna, who has one, but not for gosc,
// who has none. A single blank is neither: " " twice for anna is not empty, so it counts as typed,
// yet it is blank, so OK stays disabled. When adding, login, password and confirmation must each
// hold something other than blanks.
INSTANTIATE_TEST_SUITE_P(
    Entries, UserDialogOk,
    ::testing::Values(OkCase{"AddFilled", "", "jan", "x", "x", true},
                      OkCase{"AddEmptyLogin", "", "", "x", "x", false},
                      OkCase{"AddBlankLogin", "", "  \t", "x", "x", false},
                      OkCase{"AddLoginWithTrailingBlanks", "", "jan  ", "x", "x", true},
                      OkCase{"AddBlankPassword", "", "jan", "   ", "   ", false},
                      OkCase{"AddBlankConfirmation", "", "jan", "x", " ", false},
                      OkCase{"AddEmptyPair", "", "jan", "", "", false},
                      // Only OK's rule ignores it; Validate then finds the two differ.
                      OkCase{"AddTrailingBlankDifference", "", "jan", "x ", "x", true},
                      OkCase{"ModifyWithPasswordEmptyPair", "anna", "", "", "", true},
                      OkCase{"ModifyWithPasswordOneTyped", "anna", "", "nowe", "", false},
                      OkCase{"ModifyWithPasswordOtherTyped", "anna", "", "", "nowe", false},
                      OkCase{"ModifyWithPasswordBothTyped", "anna", "", "nowe", "nowe", true},
                      OkCase{"ModifyWithPasswordBlanks", "anna", "", " ", " ", false},
                      OkCase{"ModifyWithoutPasswordEmptyPair", "gosc", "", "", "", false},
                      OkCase{"ModifyWithoutPasswordBothTyped", "gosc", "", "nowe", "nowe", true}),
    [](const auto& info) { return std::string(info.param.name); });

// With a provider the password fields play no part. Adding depends on providerLogin alone, which
// is empty in fresh entries.
TEST(UserDialogOkWithProvider, AddNeedsAPickedAccountModifyAlwaysEnables) {
    Model model;
    RecordingStore provider;
    UserDialogLogic adding(model.store, &provider, "");
    UserDialogEntries entries;
    EXPECT_FALSE(adding.okEnabled(entries));
    entries.providerLogin = "jan";
    EXPECT_TRUE(adding.okEnabled(entries));
    // gosc has no password and nothing is typed here. Without a provider the same entries leave OK
    // disabled, as ModifyWithoutPasswordEmptyPair shows.
    UserDialogLogic modifying(model.store, &provider, "gosc");
    EXPECT_TRUE(modifying.okEnabled(modifying.initialEntries()));
}

// The stored hash must not reach the entries: validate() treats a filled password field as a new
// password and would hash the hash.
TEST(UserDialogStart, ModifyShowsNoPasswordAndMarksTheUsersGroups) {
    Model model;
    UserDialogLogic logic(model.store, nullptr, "anna");
    const UserDialogEntries start = logic.initialEntries();
    EXPECT_EQ(start.login, "anna");
    EXPECT_EQ(start.firstName, "Anna");
    EXPECT_EQ(start.password, "");
    EXPECT_EQ(start.confirmation, "");
    EXPECT_EQ(names(logic.groupChoices()), (Strings{"A", "B", "C", "D", "E"}));
    Strings marked;
    for (const wxString& group : logic.groupChoices())
        if (logic.initiallyMember(group))
            marked.push_back(group.utf8_string());
    EXPECT_EQ(marked, (Strings{"B", "D"}));
}

// A sequence of clicks and what must remain of it. The bool in toggles is the state after the
// click, not a request to flip it.
struct ToggleCase {
    const char* name;
    std::vector<std::pair<const char*, bool>> toggles; // group, mark set
    Strings joins;
    Strings leaves;
};

class PendingSets : public ::testing::TestWithParam<ToggleCase> {};

// Starting marks: B and D.
TEST_P(PendingSets, HoldTheDifferenceToTheStartingMarks) {
    // The object is not told the starting marks. It relies on each toggle being a real change:
    // setting a mark means the group was unmarked before, so it is either a new join or takes back
    // an earlier leave, and clearing works the other way round.
    PendingMemberships pending;
    for (const auto& [group, checked] : GetParam().toggles)
        pending.toggle(group, checked);
    EXPECT_EQ(setNames(pending.joins()), GetParam().joins);
    EXPECT_EQ(setNames(pending.leaves()), GetParam().leaves);
}

// Mixed, step by step: C joins, D leaves, A joins, B leaves, then clearing C drops its join,
// setting D drops its leave, and setting C joins again. That ends with joins A and C and leaves B.
// ByteOrder fixes the sorting: capitals come before small letters and Ł after all of ASCII,
// whatever the locale.
INSTANTIATE_TEST_SUITE_P(
    Sequences, PendingSets,
    ::testing::Values(
        ToggleCase{"None", {}, {}, {}},
        ToggleCase{"SetThenCleared", {{"A", true}, {"A", false}}, {}, {}},
        ToggleCase{"ClearedThenSet", {{"B", false}, {"B", true}}, {}, {}},
        ToggleCase{"JoinsSorted", {{"E", true}, {"A", true}, {"C", true}}, {"A", "C", "E"}, {}},
        ToggleCase{"Mixed",
                   {{"C", true},
                    {"D", false},
                    {"A", true},
                    {"B", false},
                    {"C", false},
                    {"D", true},
                    {"C", true}},
                   {"A", "C"},
                   {"B"}},
        ToggleCase{"ByteOrder",
                   {{"b", true}, {"B", true}, {"Ł", true}, {"Z", true}},
                   {"B", "Z", "b", "Ł"},
                   {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UserDialogValidate, JoinsBeforeLeavesEachInAscendingOrder) {
    Model model;
    RecordingPrompter prompter;
    // Declared after prompter, so it is destroyed first and the installed prompter never outlives
    // the object it refers to.
    ScopedPrompter installed(prompter);
    UserDialogLogic logic(model.store, nullptr, "anna");
    // Toggled as D, E, B, A on purpose: neither the click order nor the mix of joins and leaves
    // may show in the writes.
    for (const auto& [group, checked] : std::vector<std::pair<const char*, bool>>{
             {"D", false}, {"E", true}, {"B", false}, {"A", true}})
        logic.pending().toggle(group, checked);

    EXPECT_TRUE(logic.validate(logic.initialEntries()));
    // The hash is read back from the store because the expected line needs its full text, which
    // the test cannot spell out.
    const std::string stored = model.store.user("anna")->password().utf8_string();
    // The bracketed part tells what the model held when the write was made. Joins are still "not
    // linked" and leaves still "linked", so the database is written before the model; a refused
    // write thus leaves the model as it was.
    EXPECT_EQ(model.store.calls,
              (Strings{"storeModifyUser anna Anna Nowak " + stored + " (model Anna)",
                       "storeAddUserToGroup anna in A (not linked)",
                       "storeAddUserToGroup anna in E (not linked)",
                       "storeRemoveUserFromGroup anna in B (linked)",
                       "storeRemoveUserFromGroup anna in D (linked)"}));
    EXPECT_TRUE(stored.starts_with("$argon2id$"));
    EXPECT_EQ(names(model.store.user("anna")->groups()), (Strings{"A", "E"}));
    EXPECT_TRUE(prompter.calls().empty());
}

// "x " and "x" get past OK's rule, which ignores trailing blanks, but validate() compares them
// exactly. The pending join of A is there so that a membership written too early would appear in
// calls.
TEST(UserDialogValidate, DifferingPasswordsStopBeforeAnyWrite) {
    Model model;
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    UserDialogLogic logic(model.store, nullptr, "");
    logic.pending().toggle("A", true);
    UserDialogEntries entries;
    entries.login = "jan";
    entries.password = "x ";
    entries.confirmation = "x";
    EXPECT_FALSE(logic.validate(entries));
    EXPECT_TRUE(model.store.calls.empty());
    EXPECT_EQ(boxes(prompter), Strings{"Password Error: Given passwords do not match."});
}

TEST(UserDialogValidate, ANewUserIsStoredHashedAsTypedAndTheChangedPasswordToo) {
    Model model;
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    UserDialogLogic adding(model.store, nullptr, "");
    UserDialogEntries entries;
    // The trailing blank belongs to the login. The user is later found under "jan " and the first
    // name keeps its blank as well, so nothing is trimmed on the way to the store.
    entries.login = "jan ";
    entries.firstName = utf8("Łukasz ");
    entries.password = entries.confirmation = utf8("Hasło");
    ASSERT_TRUE(adding.validate(entries));
    const auto* jan = model.store.user("jan ");
    ASSERT_NE(jan, nullptr);
    EXPECT_EQ(jan->firstName(), utf8("Łukasz "));
    EXPECT_TRUE(jan->password().StartsWith("$argon2id$"));
    // The prefix alone would also fit a hash of some other text; verifying against "Hasło" shows
    // that the typed characters were hashed.
    EXPECT_TRUE(tavelon::ui::verifyPassword(jan->password(), utf8("Hasło")));

    UserDialogLogic modifying(model.store, nullptr, "gosc");
    UserDialogEntries changed = modifying.initialEntries();
    changed.password = changed.confirmation = "nowe";
    ASSERT_TRUE(modifying.validate(changed));
    EXPECT_TRUE(tavelon::ui::verifyPassword(model.store.user("gosc")->password(), "nowe"));
    EXPECT_TRUE(prompter.calls().empty());
}

TEST(UserDialogValidate, ARefusedAccountStopsWithItsCaption) {
    struct Case {
        const char* login;
        const char* failing;
        const char* box;
    };
    for (const Case& c :
         {Case{"", "", "User add error: Selected login name is used already"},
          Case{"", "storeAddUser", "User add error: Database refused storeAddUser"},
          Case{"anna", "storeModifyUser", "User modify: Database refused storeModifyUser"}}) {
        Model model;
        model.store.failing = {c.failing};
        RecordingPrompter prompter;
        ScopedPrompter installed(prompter);
        UserDialogLogic logic(model.store, nullptr, c.login);
        // A pending join in every case, so that the loop over calls below has something to catch
        // if validate() went on after the refusal.
        logic.pending().toggle("A", true);
        UserDialogEntries entries = logic.initialEntries();
        // The row without a failing call types anna, which is taken, so the duplicate check
        // refuses it. The storeAddUser row types the free login jan to get past that check and
        // reach the store.
        if (!logic.modifyMode())
            entries.login = std::string(c.failing).empty() ? "anna" : "jan";
        entries.password = entries.confirmation = "x";
        EXPECT_FALSE(logic.validate(entries)) << c.box;
        EXPECT_EQ(boxes(prompter), Strings{c.box});
        // Only membership writes are ruled out, because the refused account write may itself be in
        // the list.
        for (const std::string& call : model.store.calls)
            EXPECT_FALSE(call.starts_with("storeAddUserToGroup")) << call;
    }
}

// Once the account is stored, validate() returns true even if memberships fail. The joins of A and
// C are refused with a box each and stay unlinked, while the leave of B still goes through, so of
// B and D only D remains.
TEST(UserDialogValidate, FailedMembershipsAreReportedOneByOneAndTheRestGoesOn) {
    Model model;
    model.store.failing = {"storeAddUserToGroup"};
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    UserDialogLogic logic(model.store, nullptr, "anna");
    logic.pending().toggle("A", true);
    logic.pending().toggle("C", true);
    logic.pending().toggle("B", false);
    EXPECT_TRUE(logic.validate(logic.initialEntries()));
    EXPECT_EQ(boxes(prompter),
              (Strings{"User modify error: Database refused storeAddUserToGroup",
                       "User modify error: Database refused storeAddUserToGroup"}));
    EXPECT_EQ(names(model.store.user("anna")->groups()), Strings{"D"});
}

TEST(UserDialogProvider, ImportsTheNamesCutToTheStoresMaximum) {
    // The limit counts characters, not bytes: "Żół" is three characters but six bytes in UTF-8,
    // and a cut after three bytes would split the ó. Zero and negative limits mean no limit.
    EXPECT_EQ(UserDialogLogic::cutToMaximum(utf8("Żółtowska"), 3), utf8("Żół"));
    EXPECT_EQ(UserDialogLogic::cutToMaximum(utf8("Żółtowska"), 0), utf8("Żółtowska"));
    EXPECT_EQ(UserDialogLogic::cutToMaximum(utf8("Żółtowska"), -1), utf8("Żółtowska"));

    Model model;
    RecordingStore provider;
    // The provider's account has a password, yet the imported user must end up with an empty one.
    // Ewa is linked to the group before adam, so the expected adam, ewa order has to come from
    // sorting.
    provider.newUser("ewa", "Ewa", utf8("Żółtowska"), "sekret");
    provider.newUser("adam", "Adam", "Lis", "");
    provider.newGroup("Kadry", "")->linkUser(*provider.user("ewa"));
    provider.group("Kadry")->linkUser(*provider.user("adam"));
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    UserDialogLogic logic(model.store, &provider, "");
    EXPECT_EQ(names(logic.sourceGroups()), Strings{"Kadry"});
    EXPECT_EQ(names(logic.sourceLogins("Kadry")), (Strings{"adam", "ewa"}));
    UserDialogEntries entries;
    entries.providerLogin = "ewa";
    ASSERT_TRUE(logic.validate(entries));
    const auto* ewa = model.store.user("ewa");
    ASSERT_NE(ewa, nullptr);
    EXPECT_EQ(ewa->lastName(), utf8("Żółtowska")); // the recording store reports no maximum
    EXPECT_EQ(ewa->password(), "");
}

// Groups: T above M above L1 above L2 above L3; X apart; M also in X.
struct Tree {
    // The groups must all exist before they are linked. M has two parents, so a walk upwards from
    // it branches while the walk down is a single chain.
    Tree() {
        for (const char* name : {"T", "M", "L1", "L2", "L3", "X"})
            store.newGroup(name, "");
        store.group("T")->linkSubGroup(*store.group("M"));
        store.group("M")->linkSubGroup(*store.group("L1"));
        store.group("L1")->linkSubGroup(*store.group("L2"));
        store.group("L2")->linkSubGroup(*store.group("L3"));
        store.group("X")->linkSubGroup(*store.group("M"));
    }
    RecordingStore store;
};

// Making a group a member of one of its own descendants would close a cycle, so those are not
// offered. For M that removes M, L1, L2 and L3 and leaves T and X. For T only X remains: X is a
// parent of M but not below T. A null group, used when adding, removes nothing.
TEST(GroupDialogChoices, LeaveOutTheGroupAndEveryGroupBelowIt) {
    Tree tree;
    EXPECT_EQ(names(groupChoicesFor(tree.store, nullptr)),
              (Strings{"L1", "L2", "L3", "M", "T", "X"}));
    EXPECT_EQ(names(groupChoicesFor(tree.store, tree.store.group("M"))), (Strings{"T", "X"}));
    EXPECT_EQ(names(groupChoicesFor(tree.store, tree.store.group("L3"))),
              (Strings{"L1", "L2", "M", "T", "X"}));
    EXPECT_EQ(names(groupChoicesFor(tree.store, tree.store.group("T"))), (Strings{"X"}));

    GroupDialogLogic logic(tree.store, "M");
    Strings marked;
    for (const wxString& group : logic.groupChoices())
        if (logic.initiallyMember(group))
            marked.push_back(group.utf8_string());
    EXPECT_EQ(marked, (Strings{"T", "X"}));
    // The store's own list is left whole.
    EXPECT_EQ(tree.store.groupList().GetCount(), 6u);
}

TEST(GroupDialogValidate, TheGroupFirstThenJoinsThenLeaves) {
    Tree tree;
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    GroupDialogLogic logic(tree.store, "");
    EXPECT_FALSE(logic.okEnabled("   "));
    EXPECT_TRUE(logic.okEnabled("Nowa "));
    // X is toggled before L3, but L3 is written first. The double blank in the expected join lines
    // is the trailing blank of "Nowa " followed by the separator.
    logic.pending().toggle("X", true);
    logic.pending().toggle("L3", true);
    ASSERT_TRUE(logic.validate("Nowa ", ""));
    EXPECT_EQ(tree.store.calls, (Strings{"storeAddGroup Nowa  (not in model)",
                                         "storeAddGroupToGroup Nowa  in L3 (not linked)",
                                         "storeAddGroupToGroup Nowa  in X (not linked)"}));
    EXPECT_EQ(names(tree.store.group("Nowa ")->parentGroups()), (Strings{"L3", "X"}));

    // Without this the writes of the added group would still head the list compared below.
    tree.store.calls.clear();
    GroupDialogLogic modifying(tree.store, "M");
    modifying.pending().toggle("X", false);
    modifying.pending().toggle("T", false);
    ASSERT_TRUE(modifying.validate("M", "opis"));
    // "(model )" shows the old empty description while "opis" is being written, so here too the
    // store comes before the model.
    EXPECT_EQ(tree.store.calls, (Strings{"storeModifyGroup M opis (model )",
                                         "storeRemoveGroupFromGroup M in T (linked)",
                                         "storeRemoveGroupFromGroup M in X (linked)"}));
    EXPECT_TRUE(prompter.calls().empty());
}

// One prompter collects the boxes of all three dialogs, so the final comparison also fixes their
// order. The first two stop at the group itself and return false; the third stores the group,
// fails only on the membership and returns true.
TEST(GroupDialogValidate, RefusalsCarryTheirCaptions) {
    Tree tree;
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    GroupDialogLogic taken(tree.store, "");
    taken.pending().toggle("X", true);
    EXPECT_FALSE(taken.validate("M", ""));
    tree.store.failing = {"storeModifyGroup"};
    GroupDialogLogic modifying(tree.store, "L1");
    EXPECT_FALSE(modifying.validate("L1", "x"));
    // Replaces the previous entry instead of adding to it, so storeModifyGroup works again and
    // validate() gets as far as the join.
    tree.store.failing = {"storeAddGroupToGroup"};
    GroupDialogLogic joining(tree.store, "L3");
    joining.pending().toggle("T", true);
    EXPECT_TRUE(joining.validate("L3", ""));
    EXPECT_EQ(boxes(prompter),
              (Strings{"Group add error: Selected group name is used already",
                       "Group modify error: Database refused storeModifyGroup",
                       "Group modify error: Database refused storeAddGroupToGroup"}));
}

} // namespace
