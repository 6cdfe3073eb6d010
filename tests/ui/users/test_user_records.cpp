/*
 * Checks how user and group records link to each other, hold permissions and behave when copied.
 * The linked records are created by a store that hands them out as plain pointers, and the tests
 * read both ends of a link because a change made from one side must show on the other. The nesting
 * cases build a graph from pairs of names and compare the full order of the descent. The
 * permission tests need no store and build records with a null owner, while the copy test checks
 * that changing or destroying a copy leaves the model as it was.
 */
#include "recording_store.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using tavelon::ui::PermissionValue;
using tavelon::ui::pvAllow;
using tavelon::ui::pvDeny;
using tavelon::ui::pvNeutral;
using tavelon::ui::UserManagerGroup;
using tavelon::ui::UserManagerPermission;
using tavelon::ui::UserManagerUser;
using tavelon::ui::test::names;
using tavelon::ui::test::RecordingStore;
using Names = std::vector<std::string>;

TEST(UserRecordLinks, UserMembershipIsSetAndClearedOnBothSidesOnce) {
    RecordingStore store;
    UserManagerUser* anna = store.newUser("anna", "", "", "");
    UserManagerGroup* staff = store.newGroup("Staff", "");

    // Two calls from the group and one from the user describe the same pair, so each list must
    // still hold a single entry.
    staff->linkUser(*anna);
    staff->linkUser(*anna);
    anna->linkGroup(*staff);
    EXPECT_EQ(names(staff->users()), Names{"anna"});
    EXPECT_EQ(names(anna->groups()), Names{"Staff"});

    anna->unlinkGroup(*staff);
    EXPECT_TRUE(staff->users().empty());
    EXPECT_TRUE(anna->groups().empty());
    // A pair that is not linked stays so, from either side.
    anna->unlinkGroup(*staff);
    staff->unlinkUser(*anna);
    EXPECT_TRUE(staff->users().empty());
    EXPECT_TRUE(anna->groups().empty());
}

TEST(UserRecordLinks, GroupNestingIsSetAndClearedOnBothSidesOnce) {
    RecordingStore store;
    UserManagerGroup* office = store.newGroup("Office", "");
    UserManagerGroup* staff = store.newGroup("Staff", "");

    // Nesting has a direction: Staff goes into Office's members and Office into Staff's
    // containers, and the two opposite lists stay empty.
    office->linkSubGroup(*staff);
    staff->linkParentGroup(*office);
    office->linkSubGroup(*staff);
    EXPECT_EQ(names(office->subGroups()), Names{"Staff"});
    EXPECT_EQ(names(staff->parentGroups()), Names{"Office"});
    EXPECT_TRUE(office->parentGroups().empty());
    EXPECT_TRUE(staff->subGroups().empty());

    staff->unlinkParentGroup(*office);
    EXPECT_TRUE(office->subGroups().empty());
    EXPECT_TRUE(staff->parentGroups().empty());
    office->unlinkSubGroup(*staff);
    staff->unlinkParentGroup(*office);
    EXPECT_TRUE(office->subGroups().empty());
    EXPECT_TRUE(staff->parentGroups().empty());
}

struct SubGroupsCase {
    const char* what;
    // googletest finds this function by its argument type and prints the description instead of
    // the bytes of the struct.
    friend void PrintTo(const SubGroupsCase& c, std::ostream* os) { *os << c.what; }
    // Pairs of container and member.
    std::vector<std::pair<const char*, const char*>> nesting;
    const char* group;
    Names expected;
};

class AllSubGroups : public testing::TestWithParam<SubGroupsCase> {};

TEST_P(AllSubGroups, ListsEveryGroupBelow) {
    const SubGroupsCase& c = GetParam();
    RecordingStore store;
    for (const auto& [container, member] : c.nesting) {
        // A name used again, such as Top in two pairs, must give the group already made; the graph
        // relies on newGroup returning the existing record.
        UserManagerGroup* outer = store.newGroup(container, "");
        UserManagerGroup* inner = store.newGroup(member, "");
        outer->linkSubGroup(*inner);
    }
    // Gives the group built above, or makes it when the case has no pairs.
    UserManagerGroup* group = store.newGroup(c.group, "");
    EXPECT_EQ(names(group->allSubGroups()), c.expected) << c.what;
}

// In the third case the walk goes to B, then to its member C with E below it, then to D; C is then
// listed again as Top's own member, but E is not. In the fourth, X is below both B and C and
// appears only under B. Descending into a group once is also what ends the cycles: for A in B in A
// the walk from A lists B, then A, and stops.
INSTANTIATE_TEST_SUITE_P(
    Cases, AllSubGroups,
    testing::Values(
        SubGroupsCase{"no members", {}, "Top", {}},
        SubGroupsCase{"each member before those below it, members in name order",
                      {{"Top", "C"}, {"Top", "B"}, {"B", "D"}, {"D", "E"}},
                      "Top",
                      {"B", "D", "E", "C"}},
        SubGroupsCase{"a direct member reached earlier through another is listed again, "
                      "and those below it are not",
                      {{"Top", "B"}, {"Top", "C"}, {"B", "C"}, {"B", "D"}, {"C", "E"}},
                      "Top",
                      {"B", "C", "E", "D", "C"}},
        SubGroupsCase{"a group reached twice deeper down is listed once",
                      {{"Top", "B"}, {"Top", "C"}, {"B", "X"}, {"C", "X"}, {"X", "Y"}},
                      "Top",
                      {"B", "X", "Y", "C"}},
        SubGroupsCase{"order is case-sensitive: upper case first",
                      {{"Top", "alpha"}, {"Top", "Zeta"}, {"Top", "Alpha"}},
                      "Top",
                      {"Alpha", "Zeta", "alpha"}},
        SubGroupsCase{"a cycle linked while loading ends: A in B in A",
                      {{"A", "B"}, {"B", "A"}},
                      "A",
                      {"B", "A"}},
        SubGroupsCase{"a group inside itself", {{"A", "A"}, {"A", "B"}}, "A", {"A", "B"}},
        SubGroupsCase{"a longer cycle below the group",
                      {{"Top", "A"}, {"A", "B"}, {"B", "C"}, {"C", "A"}},
                      "Top",
                      {"A", "B", "C"}}),
    [](const testing::TestParamInfo<SubGroupsCase>& info) {
        // The descriptions contain blanks and punctuation, which googletest does not accept in
        // test names, so the index is used.
        return "Case" + std::to_string(info.index);
    });

TEST(UserRecordPermissions, OneEntryPerObjectAndNeutralRemovesIt) {
    UserManagerUser user("anna", "Anna", "Nowak", "", nullptr);
    user.setPermission(std::make_unique<UserManagerPermission>("Report", pvAllow));
    user.setPermission(std::make_unique<UserManagerPermission>("Report", pvAllow));
    // Object names are compared with case, so this is a second entry and leaves the Allow on
    // "Report" as it is.
    user.setPermission(std::make_unique<UserManagerPermission>("report", pvDeny));
    ASSERT_EQ(user.permissions().size(), 2u);
    EXPECT_EQ(user.permissions().at("Report")->value(), pvAllow);

    user.setPermission(std::make_unique<UserManagerPermission>("Report", pvDeny));
    EXPECT_EQ(user.permissions().at("Report")->value(), pvDeny);

    user.setPermission(std::make_unique<UserManagerPermission>("Report", pvNeutral));
    EXPECT_FALSE(user.permissions().contains("Report"));
    // Neutral where nothing is held, and a value that is neither Deny nor Allow.
    user.setPermission(std::make_unique<UserManagerPermission>("Other", pvNeutral));
    user.setPermission(
        std::make_unique<UserManagerPermission>("report", static_cast<PermissionValue>(7)));
    // The 7 removed the Deny held for "report", the last entry left.
    EXPECT_EQ(user.permissions().size(), 0u);
    user.setPermission(nullptr);
}

TEST(UserRecordPermissions, GroupEntriesFollowTheSameRule) {
    UserManagerGroup group("Staff", "", nullptr);
    group.setPermission(std::make_unique<UserManagerPermission>("Report", pvDeny));
    // The later value replaces the earlier one; Deny has no precedence within one record's
    // entries.
    group.setPermission(std::make_unique<UserManagerPermission>("Report", pvAllow));
    ASSERT_EQ(group.permissions().size(), 1u);
    EXPECT_EQ(group.permissions().at("Report")->value(), pvAllow);
    group.setPermission(std::make_unique<UserManagerPermission>("Report", pvNeutral));
    EXPECT_TRUE(group.permissions().empty());
}

TEST(UserRecordCopies, ACopyHasItsOwnEntriesAndLeavesTheModelAlone) {
    RecordingStore store;
    UserManagerUser* anna = store.newUser("anna", "Anna", "Nowak", "stored");
    UserManagerGroup* staff = store.newGroup("Staff", "");
    UserManagerGroup* office = store.newGroup("Office", "");
    staff->linkUser(*anna);
    office->linkSubGroup(*staff);
    store.loadUserPermission("Report", anna, pvAllow);
    store.loadGroupPermission("Report", staff, pvDeny);
    {
        // The copy takes over the list of groups but is no member itself: its destruction at the
        // end of the block must leave the original's links in place.
        UserManagerUser copy(*anna);
        EXPECT_EQ(copy.login(), "anna");
        EXPECT_EQ(copy.password(), "stored");
        EXPECT_EQ(copy.owner(), &store);
        EXPECT_EQ(names(copy.groups()), Names{"Staff"});
        copy.setPermission(std::make_unique<UserManagerPermission>("Report", pvDeny));
        EXPECT_EQ(anna->permissions().at("Report")->value(), pvAllow);

        UserManagerGroup groupCopy(*staff);
        EXPECT_EQ(names(groupCopy.users()), Names{"anna"});
        EXPECT_EQ(names(groupCopy.parentGroups()), Names{"Office"});
        // Neutral removes the entry from the copy only; the original keeps its one.
        groupCopy.setPermission(std::make_unique<UserManagerPermission>("Report", pvNeutral));
        EXPECT_EQ(staff->permissions().size(), 1u);
    }
    // The copies are gone; the model's memberships are not.
    EXPECT_EQ(names(staff->users()), Names{"anna"});
    EXPECT_EQ(names(anna->groups()), Names{"Staff"});
    EXPECT_EQ(names(office->subGroups()), Names{"Staff"});
}

} // namespace
