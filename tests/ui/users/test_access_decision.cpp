/*
 * Pins down how access is decided from permission entries, group membership and the object tree.
 * Each table case loads its grants into a fresh model, asks for a decision and compares it with
 * the expected one. The answers follow one order: a user's own Deny ends the matter, otherwise the
 * last group in name order with a result decides, and the user's own Allow counts when no group
 * has one. The PermissionEntries tests look at the entries themselves, which are kept by object
 * name and outlast the object.
 */
#include "decision_fixture.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using tavelon::ui::AccessManagerObject;
using tavelon::ui::PermissionValue;
using tavelon::ui::pvAllow;
using tavelon::ui::pvDeny;
using tavelon::ui::pvNeutral;
using tavelon::ui::UserManagerGroup;
using tavelon::ui::UserManagerPermission;
using tavelon::ui::test::DecisionModel;
using tavelon::ui::test::Grant;
using tavelon::ui::test::RecordingStore;

// An aggregate filled by position, so the order of the fields must match the braces in the table
// below. GoogleTest finds PrintTo by argument-dependent lookup and prints the label in place of
// the raw bytes of the struct.
struct UserCase {
    const char* what;
    friend void PrintTo(const UserCase& c, std::ostream* os) { *os << c.what; }
    std::vector<Grant> grants;
    const char* login;
    const char* object;
    bool allowed;
};

class UserAccess : public testing::TestWithParam<UserCase> {};

TEST_P(UserAccess, Decides) {
    const UserCase& c = GetParam();
    DecisionModel model;
    model.grant(c.grants);
    EXPECT_EQ(model.store.checkAccess(c.login, c.object), c.allowed) << c.what;
    // The same answer through the user record, and again: nothing is kept between calls.
    if (const auto* user = model.store.user(c.login)) {
        // A login without a record, such as nobody, skips this check. For an unregistered object,
        // such as Ghost, whatever accessObject returns is passed on, and isAllowed has to answer
        // false for it too.
        EXPECT_EQ(model.store.isAllowed(*user, model.store.accessObject(c.object)), c.allowed)
            << c.what;
    }
    EXPECT_EQ(model.store.checkAccess(c.login, c.object), c.allowed) << c.what;
}

// Within the entries of one user or one group, a Deny on the object or on one above it beats an
// Allow anywhere on that path. Dora shows how groups combine: B denies Report, Staff has no entry
// but gets Company's Allow through Office, and as Staff sorts after B the answer is true. Erik
// shows the sorting: 'Z' is 90 and 'a' is 97, so Zeta comes before alpha and alpha has the last
// word.
INSTANTIATE_TEST_SUITE_P(
    Cases, UserAccess,
    testing::Values(
        // Own entries and one group.
        UserCase{"no entries and no groups", {}, "cecil", "Report", false},
        UserCase{"own Allow, no groups", {{"cecil", "Report", pvAllow}}, "cecil", "Report", true},
        UserCase{"own Allow, its group denies",
                 {{"bob", "Report", pvAllow}, {"@Staff", "Report", pvDeny}},
                 "bob",
                 "Report",
                 false},
        UserCase{"own Deny is final over a group's Allow",
                 {{"bob", "Report", pvDeny}, {"@Staff", "Report", pvAllow}},
                 "bob",
                 "Report",
                 false},
        UserCase{"own Allow and the group's Allow",
                 {{"bob", "Report", pvAllow}, {"@Staff", "Report", pvAllow}},
                 "bob",
                 "Report",
                 true},
        // Two groups: the last in name order with a result decides, Allow or Deny.
        UserCase{"A Deny, B Allow: B decides",
                 {{"@A", "Report", pvDeny}, {"@B", "Report", pvAllow}},
                 "anna",
                 "Report",
                 true},
        UserCase{"A Allow, B Deny: B decides",
                 {{"@A", "Report", pvAllow}, {"@B", "Report", pvDeny}},
                 "anna",
                 "Report",
                 false},
        UserCase{
            "A Deny, B neutral: A decides", {{"@A", "Report", pvDeny}}, "anna", "Report", false},
        UserCase{"A neutral, B Allow", {{"@B", "Report", pvAllow}}, "anna", "Report", true},
        UserCase{"own Allow counts when no group speaks",
                 {{"anna", "Report", pvAllow}},
                 "anna",
                 "Report",
                 true},
        UserCase{"own Allow, a group's Deny overrides it",
                 {{"anna", "Report", pvAllow}, {"@A", "Report", pvDeny}},
                 "anna",
                 "Report",
                 false},
        UserCase{"group order is case-sensitive: alpha comes after Zeta and decides",
                 {{"@Zeta", "Report", pvAllow}, {"@alpha", "Report", pvDeny}},
                 "erik",
                 "Report",
                 false},
        UserCase{"group order is case-sensitive: Zeta denies, alpha allows",
                 {{"@Zeta", "Report", pvDeny}, {"@alpha", "Report", pvAllow}},
                 "erik",
                 "Report",
                 true},
        // Nested groups: a Deny anywhere above a group wins for that group.
        UserCase{"the group allows, the group it belongs to denies: the member's own Allow "
                 "does not help",
                 {{"bob", "Report", pvAllow},
                  {"@Staff", "Report", pvAllow},
                  {"@Office", "Report", pvDeny}},
                 "bob",
                 "Report",
                 false},
        UserCase{"a Deny two levels up",
                 {{"@Staff", "Report", pvAllow}, {"@Company", "Report", pvDeny}},
                 "bob",
                 "Report",
                 false},
        UserCase{
            "an Allow two levels up", {{"@Company", "Report", pvAllow}}, "bob", "Report", true},
        UserCase{"the group's own Deny beats an Allow above it",
                 {{"@Staff", "Report", pvDeny}, {"@Company", "Report", pvAllow}},
                 "bob",
                 "Report",
                 false},
        UserCase{"B denies, Staff is allowed through Company and comes later",
                 {{"@B", "Report", pvDeny}, {"@Company", "Report", pvAllow}},
                 "dora",
                 "Report",
                 true},
        UserCase{"B allows, Staff is denied through Office and comes later",
                 {{"@B", "Report", pvAllow}, {"@Office", "Report", pvDeny}},
                 "dora",
                 "Report",
                 false},
        // The object tree.
        UserCase{"Allow on the root reaches a grandchild",
                 {{"@Staff", "System", pvAllow}},
                 "bob",
                 "Report",
                 true},
        UserCase{"Allow on the root reaches the root",
                 {{"@Staff", "System", pvAllow}},
                 "bob",
                 "System",
                 true},
        UserCase{"Allow on the root reaches another branch",
                 {{"@Staff", "System", pvAllow}},
                 "bob",
                 "Settings",
                 true},
        UserCase{"Deny on Dialogs beats Allow on its child",
                 {{"bob", "Dialogs", pvDeny}, {"bob", "Report", pvAllow}},
                 "bob",
                 "Report",
                 false},
        UserCase{"Allow on the child, Deny on the root",
                 {{"bob", "Report", pvAllow}, {"bob", "System", pvDeny}},
                 "bob",
                 "Report",
                 false},
        UserCase{"Allow on a child does not reach its parent",
                 {{"bob", "Report", pvAllow}},
                 "bob",
                 "Dialogs",
                 false},
        UserCase{"a Deny on another branch does not reach",
                 {{"bob", "Settings", pvDeny}, {"bob", "System", pvAllow}},
                 "bob",
                 "Report",
                 true},
        UserCase{"A denies the child, B allows the root: B decides",
                 {{"@A", "Report", pvDeny}, {"@B", "System", pvAllow}},
                 "anna",
                 "Report",
                 true},
        UserCase{"A allows the root, B denies Dialogs: B decides",
                 {{"@A", "System", pvAllow}, {"@B", "Dialogs", pvDeny}},
                 "anna",
                 "Report",
                 false},
        UserCase{"own Allow on the root, the group denies the child",
                 {{"bob", "System", pvAllow}, {"@Staff", "Report", pvDeny}},
                 "bob",
                 "Report",
                 false},
        // Names.
        UserCase{"Anna is not anna", {{"anna", "Report", pvAllow}}, "Anna", "Report", false},
        UserCase{"report is not Report", {{"cecil", "report", pvAllow}}, "cecil", "Report", false},
        UserCase{"report is an object of its own",
                 {{"cecil", "report", pvAllow}},
                 "cecil",
                 "report",
                 true},
        UserCase{"an unknown login has no access",
                 {{"@Staff", "System", pvAllow}},
                 "nobody",
                 "Report",
                 false},
        UserCase{"an unregistered object gives no access",
                 {{"cecil", "Ghost", pvAllow}},
                 "cecil",
                 "Ghost",
                 false}),
    [](const testing::TestParamInfo<UserCase>& info) {
        // The labels hold spaces and punctuation, which GoogleTest does not accept in a test name,
        // so the zero-based position is used. A case inserted in the middle therefore renames
        // those after it.
        return "Case" + std::to_string(info.index);
    });

struct GroupCase {
    const char* what;
    friend void PrintTo(const GroupCase& c, std::ostream* os) { *os << c.what; }
    std::vector<Grant> grants;
    const char* group;
    const char* object;
    PermissionValue expected;
};

class GroupAccess : public testing::TestWithParam<GroupCase> {};

TEST_P(GroupAccess, Decides) {
    const GroupCase& c = GetParam();
    DecisionModel model;
    model.grant(c.grants);
    const UserManagerGroup* group = model.store.group(c.group);
    ASSERT_NE(group, nullptr);
    const UserManagerPermission* decided =
        group->effectivePermission(model.store.accessObject(c.object));
    // No deciding entry is a null pointer and is read as pvNeutral, so the table can expect one
    // value for a group without a say.
    EXPECT_EQ(decided ? decided->value() : pvNeutral, c.expected) << c.what;
}

// Entries pass from a container to its members and not back: Staff's Deny leaves Office neutral,
// while Company's Allow reaches Staff through Office. In the last case both trees work together:
// Staff allows Report, Company is two levels up and denies System, the root above Report, and the
// Deny wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupAccess,
    testing::Values(GroupCase{"no entries anywhere", {}, "Staff", "Report", pvNeutral},
                    GroupCase{"own Allow, the container's Deny wins",
                              {{"@Staff", "Report", pvAllow}, {"@Office", "Report", pvDeny}},
                              "Staff",
                              "Report",
                              pvDeny},
                    GroupCase{"own Deny, an Allow higher up does not help",
                              {{"@Staff", "Report", pvDeny}, {"@Company", "Report", pvAllow}},
                              "Staff",
                              "Report",
                              pvDeny},
                    GroupCase{"an Allow two levels up",
                              {{"@Company", "Report", pvAllow}},
                              "Staff",
                              "Report",
                              pvAllow},
                    GroupCase{"a member's Deny does not reach its container",
                              {{"@Staff", "Report", pvDeny}},
                              "Office",
                              "Report",
                              pvNeutral},
                    GroupCase{"the container's Deny on the root, own Allow on the child",
                              {{"@Staff", "Report", pvAllow}, {"@Company", "System", pvDeny}},
                              "Staff",
                              "Report",
                              pvDeny}),
    [](const testing::TestParamInfo<GroupCase>& info) {
        return "Case" + std::to_string(info.index);
    });

// There is no object field, since the test registers System alone and asks about that. Each grant
// must name a group with a leading '@': the test cuts off the first character without looking at
// it.
struct CycleCase {
    const char* what;
    friend void PrintTo(const CycleCase& c, std::ostream* os) { *os << c.what; }
    std::vector<Grant> grants;
    const char* login;
    bool allowed;
};

class GroupCycle : public testing::TestWithParam<CycleCase> {};

// A in B in A, linked directly as loading may do; loop in itself; the user is in A only, kim
// in Loop only.
TEST_P(GroupCycle, AnswersWithoutEndlessRecursion) {
    const CycleCase& c = GetParam();
    RecordingStore store;
    store.registerObject(nullptr, "System", -1);
    UserManagerGroup* a = store.newGroup("A", "");
    UserManagerGroup* b = store.newGroup("B", "");
    UserManagerGroup* loop = store.newGroup("Loop", "");
    // After these two links each group is both container and member of the other, so a walk up
    // from A comes to B and then to A again. The decision has to notice that and stop, or
    // checkAccess below would not return.
    a->linkSubGroup(*b);
    b->linkSubGroup(*a);
    loop->linkSubGroup(*loop);
    a->linkUser(*store.newUser("jan", "", "", ""));
    loop->linkUser(*store.newUser("kim", "", "", ""));
    for (const Grant& g : c.grants)
        store.loadGroupPermission(wxString::FromUTF8(g.object),
                                  store.group(wxString::FromUTF8(g.who.substr(1))), g.value);
    EXPECT_EQ(store.checkAccess(c.login, "System"), c.allowed) << c.what;
}

// Jan is in A only, so an Allow on B can reach that login only by way of the containers of A. With
// Allow on A and Deny on B the walk has to go on past A's own Allow, find the Deny and answer
// false.
INSTANTIATE_TEST_SUITE_P(
    Cases, GroupCycle,
    testing::Values(
        CycleCase{"no entries", {}, "jan", false},
        CycleCase{"Allow on the user's own group", {{"@A", "System", pvAllow}}, "jan", true},
        CycleCase{"Allow across the cycle", {{"@B", "System", pvAllow}}, "jan", true},
        CycleCase{"Deny across the cycle wins",
                  {{"@A", "System", pvAllow}, {"@B", "System", pvDeny}},
                  "jan",
                  false},
        CycleCase{"a group inside itself", {{"@Loop", "System", pvAllow}}, "kim", true}),
    [](const testing::TestParamInfo<CycleCase>& info) {
        return "Case" + std::to_string(info.index);
    });

// Unregistering an object takes it out of the tree but leaves the entries that name it, and
// registering the name again brings them back into force without loading them anew.
TEST(PermissionEntries, OutliveTheirObjectAndCountAgainWhenItReturns) {
    DecisionModel model;
    model.grant({{"cecil", "Report", pvAllow}, {"@Staff", "Report", pvDeny}});
    ASSERT_TRUE(model.store.checkAccess("cecil", "Report"));

    model.store.unregisterObject("Report");
    EXPECT_FALSE(model.store.checkAccess("cecil", "Report"));
    const auto& entries = model.store.user("cecil")->permissions();
    // Asserted rather than expected, because at throws on a missing key.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries.at("Report")->objectName(), "Report");
    EXPECT_EQ(entries.at("Report")->value(), pvAllow);

    // The object returns under Settings, not under Dialogs where it was: the entry is tied to the
    // name and not to the place in the tree.
    AccessManagerObject* again =
        model.store.registerObject(model.store.accessObject("Settings"), "Report", -1);
    // Compares addresses: the new object must lead to the very entry that was loaded, not to a
    // copy.
    EXPECT_EQ(model.store.user("cecil")->permission(again), entries.at("Report").get());
    EXPECT_TRUE(model.store.checkAccess("cecil", "Report"));
    EXPECT_FALSE(model.store.checkAccess("bob", "Report"));
}

// Loading accepts an entry for a name that has no object yet. Browser is not in the model, so the
// Allow has no effect until registerObject puts it below Dialogs; the second check then succeeds
// with no further grant.
TEST(PermissionEntries, AnEntryForAnObjectNotYetRegisteredCountsOnceItIs) {
    DecisionModel model;
    model.grant({{"cecil", "Browser", pvAllow}});
    EXPECT_FALSE(model.store.checkAccess("cecil", "Browser"));
    model.store.registerObject(model.store.accessObject("Dialogs"), "Browser", -1);
    EXPECT_TRUE(model.store.checkAccess("cecil", "Browser"));
}

// A speaks first with a Deny on Report itself, B then with an Allow on System, the root above it.
// B comes later in name order, so its entry is the one returned, and its object is System although
// the question was about Report.
TEST(PermissionEntries, TheDecidingEntryIsReturned) {
    DecisionModel model;
    model.grant({{"@A", "Report", pvDeny}, {"@B", "System", pvAllow}});
    const UserManagerPermission* decided = model.store.effectivePermission("anna", "Report");
    ASSERT_NE(decided, nullptr);
    EXPECT_EQ(decided, model.store.group("B")->permissions().at("System").get());
    // Null stands both for a user for whom no entry speaks and for a login that does not exist; a
    // caller cannot tell the two apart from the result.
    EXPECT_EQ(model.store.effectivePermission("cecil", "Report"), nullptr);
    EXPECT_EQ(model.store.effectivePermission("nobody", "Report"), nullptr);
}

} // namespace
