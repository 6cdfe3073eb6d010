// What the administration dialog shows and does, without its window: the information and
// access texts, the object tree it builds, the button rule of its lists and its commands over a
// store without storage, with the questions answered by a script.
#include "recording_store.h"

#include "platform/prompter.h"
#include "ui/users/administration.h"
#include "ui/users/permission_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tavelon::platform::Answer;
using tavelon::platform::RecordingPrompter;
using tavelon::platform::ScopedPrompter;
using tavelon::ui::AccessManagerObject;
using tavelon::ui::AdministrationPage;
using tavelon::ui::ObjectTreeItem;
using tavelon::ui::PermissionValue;
using tavelon::ui::pvAllow;
using tavelon::ui::pvDeny;
using tavelon::ui::pvNeutral;
using tavelon::ui::UserManagerDialogCommands;
using tavelon::ui::UserManagerPermission;
using tavelon::ui::test::names;
using tavelon::ui::test::RecordingStore;

using Strings = std::vector<std::string>;

// Comparing UTF-8 strings rather than wxString keeps names such as Wiśniewski intact in the
// expectations and readable when one fails.
std::string utf8(const wxString& text) {
    return text.utf8_string();
}

// Users anna (groups B, A) and jan (none); groups A, B with P above B and S1, S2 inside B;
// objects System -> Dialogs -> Raporty.
struct Model {
    // Builds the links directly on the records instead of through the commands. The tests count on
    // the store's call list being empty afterwards: after a No they expect no call at all.
    Model() {
        system = store.registerObject(nullptr, "System", -1);
        AccessManagerObject* dialogs = store.registerObject(system, "Dialogs", -1);
        store.registerObject(dialogs, "Raporty", -1);
        store.newUser("anna", "Anna", "Nowak", "");
        store.newUser("jan", "Jan", wxString::FromUTF8("Wiśniewski"), "");
        // The groups are created in reverse order of name, so an expected "A, B" can't come from
        // the order of creation.
        for (const char* name : {"S2", "S1", "P", "B", "A"})
            store.newGroup(name, "");
        store.group("B")->setDescription("Biuro");
        store.group("A")->linkUser(*store.user("anna"));
        store.group("B")->linkUser(*store.user("anna"));
        store.group("B")->linkUser(*store.user("jan"));
        store.group("P")->linkSubGroup(*store.group("B"));
        // S2 is linked before S1, while the info text must read "SUB GROUPS: S1, S2". The expected
        // order is therefore by name, not by linking.
        store.group("B")->linkSubGroup(*store.group("S2"));
        store.group("B")->linkSubGroup(*store.group("S1"));
    }
    RecordingStore store;
    AccessManagerObject* system = nullptr;
};

// One record to describe. The flag group chooses between the group text and the user text, who is
// looked up in the model, and name becomes the test's suffix.
struct InfoCase {
    const char* name;
    bool group;
    const char* who;
    const char* expected;
};

class InfoText : public ::testing::TestWithParam<InfoCase> {};

TEST_P(InfoText, JoinsTheRecordsParts) {
    const InfoCase& c = GetParam();
    Model model;
    // These two bare records are added here and not in Model, because other tests compare exact
    // lists, such as the login list holding just anna once jan is removed.
    model.store.newUser("solo", "", "", "");
    model.store.newGroup("Pusta", "");
    const wxString text = c.group ? tavelon::ui::groupInfoText(*model.store.group(c.who))
                                  : tavelon::ui::userInfoText(*model.store.user(c.who));
    EXPECT_EQ(utf8(text), c.expected);
}

// A section without names disappears together with its heading, but the first line keeps its
// shape: solo has no names and still ends in two spaces, and a group without a description still
// shows "()".
INSTANTIATE_TEST_SUITE_P(
    Records, InfoText,
    ::testing::Values(
        InfoCase{"UserWithGroupsInOrder", false, "anna",
                 "USER: \"anna\" Anna Nowak\n\nGROUPS: A, B"},
        InfoCase{"UserWithOneGroup", false, "jan", "USER: \"jan\" Jan Wiśniewski\n\nGROUPS: B"},
        InfoCase{"UserWithoutGroupsOrNames", false, "solo", "USER: \"solo\"  "},
        InfoCase{"GroupWithEverything", true, "B",
                 "GROUP: B (Biuro)\n\nUSERS: anna, jan\n\nPARENT GROUPS: P\n\nSUB GROUPS: S1, S2"},
        InfoCase{"GroupWithSubGroupsOnly", true, "P", "GROUP: P ()\n\nSUB GROUPS: B"},
        InfoCase{"GroupWithParentsOnly", true, "S1", "GROUP: S1 ()\n\nPARENT GROUPS: B"},
        InfoCase{"GroupWithNothing", true, "Pusta", "GROUP: Pusta ()"}),
    [](const auto& info) { return std::string(info.param.name); });

// value is a plain int so that a case can carry a number outside the named permissions, such as 7.
// With withEntry false the texts get a null pointer and value plays no part.
struct PermissionTextCase {
    const char* name;
    bool withEntry;
    int value;
    const char* effective;
    const char* assigned;
};

class PermissionText : public ::testing::TestWithParam<PermissionTextCase> {};

// The two texts differ in one case, the missing entry: null reads as DENIED for the effective
// access but as NEUTRAL for the assigned one. With an entry present just Allow reads as ALLOWED;
// Neutral (2) and the stray 7 come out as DENIED in both.
TEST_P(PermissionText, NeutralReadsAsNoAccess) {
    const PermissionTextCase& c = GetParam();
    const UserManagerPermission entry("System", static_cast<PermissionValue>(c.value));
    const UserManagerPermission* given = c.withEntry ? &entry : nullptr;
    EXPECT_EQ(utf8(tavelon::ui::effectivePermissionText(given)), c.effective);
    EXPECT_EQ(utf8(tavelon::ui::assignedPermissionText(given)), c.assigned);
}

INSTANTIATE_TEST_SUITE_P(
    Values, PermissionText,
    ::testing::Values(PermissionTextCase{"None", false, 0, "DENIED", "NEUTRAL"},
                      PermissionTextCase{"Allow", true, 1, "ALLOWED", "ALLOWED"},
                      PermissionTextCase{"Deny", true, 0, "DENIED", "DENIED"},
                      PermissionTextCase{"Neutral", true, 2, "DENIED", "DENIED"},
                      PermissionTextCase{"Stray", true, 7, "DENIED", "DENIED"}),
    [](const auto& info) { return std::string(info.param.name); });

// The names contain %s, %d and a lone %, so a text that used a name as its format would come out
// altered. The first call passes just an effective entry and the second just an assigned one,
// which also exposes swapped parameters.
TEST(AccessText, TakesNamesAsArgumentsOnly) {
    const UserManagerPermission allow("System", pvAllow);
    EXPECT_EQ(utf8(tavelon::ui::userAccessText("Raporty %s", "a%sb%d", &allow, nullptr)),
              "Access to Raporty %s for user a%sb%d:\neffective: ALLOWED\nassigned: NEUTRAL\n\n");
    EXPECT_EQ(utf8(tavelon::ui::groupAccessText("System", "100%", nullptr, &allow)),
              "Access to System for group 100%:\neffective: DENIED\nassigned: ALLOWED\n\n");
}

// Writes an item as text[image,objectName] followed by its children in braces, calling itself for
// each child. One string comparison then covers captions, images, names, nesting and order
// together.
std::string dumpItem(const ObjectTreeItem& item) {
    std::string text =
        utf8(item.text) + "[" + std::to_string(item.image) + "," + utf8(item.objectName) + "]";
    if (!item.children.empty()) {
        text += "{";
        for (std::size_t i = 0; i < item.children.size(); ++i)
            text += (i ? " " : "") + dumpItem(item.children[i]);
        text += "}";
    }
    return text;
}

TEST(ObjectTree, RootAsStoredChildrenByCaptionDepthFirst) {
    RecordingStore store;
    AccessManagerObject* root = store.registerObject(nullptr, "Sys&tem", -1);
    root->setCaption("Ignored for the root");
    root->setImageIndex(4);
    AccessManagerObject* dialogs = store.registerObject(root, "&Dialogs", -1);
    dialogs->setImageIndex(1);
    AccessManagerObject* report = store.registerObject(dialogs, "Raport", -1);
    report->setCaption("&Raport && zestawienie");
    store.registerObject(dialogs, "Ustawienia", -1);
    store.registerObject(root, "Zapis", -1)->setCaption("Zapis");
    // The root keeps its stored name with the ampersand and ignores its caption. Below it
    // ampersands are dropped from the text, both of a doubled pair too, so "&Raport &&
    // zestawienie" leaves two spaces in the middle. An object without a caption shows its name,
    // and objectName stays as registered, as in "&Dialogs".
    EXPECT_EQ(dumpItem(tavelon::ui::objectTreeFor(store)),
              "Sys&tem[4,Sys&tem]{Dialogs[1,&Dialogs]{Raport  zestawienie[-1,Raport] "
              "Ustawienia[-1,Ustawienia]} Zapis[-1,Zapis]}");
}

// The builder still returns one item when there is no root. Its objectName is a sentence that no
// object is registered under, so a later lookup by that name finds nothing and the commands refuse
// to act on it.
TEST(ObjectTree, AStoreWithoutRootGivesThePlaceholder) {
    RecordingStore store;
    EXPECT_EQ(dumpItem(tavelon::ui::objectTreeFor(store)),
              "NO ROOT FOUND![0,No root item available, setup application]");
}

// Modify needs exactly one row and Remove at least one, so two rows give false and true. A count
// of -1 is treated like an empty selection.
TEST(RowButtons, FollowTheNumberOfSelectedRows) {
    const struct {
        int selected;
        bool modify;
        bool remove;
    } cases[] = {{0, false, false}, {1, true, true}, {2, false, true}, {-1, false, false}};
    for (const auto& c : cases) {
        const tavelon::ui::RowButtons buttons = tavelon::ui::rowButtonsFor(c.selected);
        EXPECT_EQ(buttons.modify, c.modify) << c.selected;
        EXPECT_EQ(buttons.remove, c.remove) << c.selected;
    }
}

TEST(PermissionChoice, TextsAndValues) {
    EXPECT_EQ(names(tavelon::ui::permissionChoices()), (Strings{"Allow", "Deny", "Neutral"}));
    const struct {
        int value;
        const char* text;
    } shown[] = {{pvAllow, "Allow"}, {pvDeny, "Deny"}, {pvNeutral, "Neutral"}, {3, ""}, {-1, ""}};
    // Numbers outside the three permissions, here 3 and -1, give an empty text instead of one of
    // the choices.
    for (const auto& c : shown)
        EXPECT_EQ(utf8(tavelon::ui::permissionChoiceText(c.value)), c.text) << c.value;
    // The way back from text to value is exact and case-sensitive: "allow" and the empty text both
    // become Neutral, so an unrecognised text here doesn't turn into a grant.
    const struct {
        const char* text;
        PermissionValue value;
    } chosen[] = {{"Allow", pvAllow},
                  {"Deny", pvDeny},
                  {"Neutral", pvNeutral},
                  {"", pvNeutral},
                  {"allow", pvNeutral}};
    for (const auto& c : chosen)
        EXPECT_EQ(tavelon::ui::permissionForChoice(c.text), c.value) << c.text;
}

// Gives each test its own model, commands working on that model's store, and a prompter that
// answers the questions from a script and records them.
class Commands : public ::testing::Test {
protected:
    // Lists the boxes as "caption: text" in the order shown. Questions and error messages share
    // this list, so comparing the whole of it also catches a box too many.
    Strings boxes() const {
        Strings out;
        for (const auto& call : prompter.calls())
            out.push_back(call.caption + ": " + call.text);
        return out;
    }

    // The order of declaration matters: commands is built from model.store and installed from
    // prompter, so each must follow what it uses. Destruction runs in reverse, which ends
    // installed before the prompter it refers to.
    Model model;
    UserManagerDialogCommands commands{model.store};
    RecordingPrompter prompter;
    ScopedPrompter installed{prompter};
};

TEST_F(Commands, ARemovedUserIsAskedAboutOnceAndLeavesTheModel) {
    prompter.script({Answer::No});
    EXPECT_FALSE(commands.removeUser("jan"));
    // A No must stop the command before it reaches the store, not merely leave the user in the
    // model.
    EXPECT_TRUE(model.store.calls.empty());
    prompter.script({Answer::Yes});
    EXPECT_TRUE(commands.removeUser("jan"));
    // The list covers both attempts: one question answered No and one answered Yes, with no
    // further box after the successful removal.
    EXPECT_EQ(boxes(), (Strings{"User removal confirmation: Really remove user: jan?",
                                "User removal confirmation: Really remove user: jan?"}));
    // The recorded call notes that jan was still in the model at that moment. The store is asked
    // first, and the model drops the user after it has agreed.
    EXPECT_EQ(model.store.calls, Strings{"storeRemoveUser jan (in model)"});
    EXPECT_EQ(model.store.user("jan"), nullptr);
    EXPECT_EQ(names(model.store.loginList()), Strings{"anna"});
    // Removal also has to take the user out of the groups, or B would still list jan.
    EXPECT_EQ(names(model.store.group("B")->users()), Strings{"anna"});
}

TEST_F(Commands, ARefusedUserRemovalShowsTheStoresMessage) {
    // Names the store operation that is to refuse. Its message must appear in an error box after
    // the question, and anna must stay in the model.
    model.store.failing = {"storeRemoveUser"};
    prompter.script({Answer::Yes});
    EXPECT_FALSE(commands.removeUser("anna"));
    EXPECT_EQ(boxes(), (Strings{"User removal confirmation: Really remove user: anna?",
                                "User removal error: Database refused storeRemoveUser"}));
    EXPECT_NE(model.store.user("anna"), nullptr);
}

// One removal: the answers given in turn, the exact number of questions expected, and whether the
// group is gone afterwards.
struct GroupRemovalCase {
    const char* name;
    const char* group;
    std::vector<Answer> answers;
    int questions;
    bool removed;
};

class GroupRemoval : public ::testing::TestWithParam<GroupRemovalCase> {};

TEST_P(GroupRemoval, AsksAgainOnlyForAGroupWithMembers) {
    const GroupRemovalCase& c = GetParam();
    Model model;
    UserManagerDialogCommands commands(model.store);
    RecordingPrompter prompter;
    ScopedPrompter installed(prompter);
    // Each call adds an answer behind those already waiting, so Yes followed by No answers the
    // first and the second question.
    for (Answer answer : c.answers)
        prompter.script({answer});
    EXPECT_EQ(commands.removeGroup(c.group), c.removed);
    const auto calls = prompter.calls();
    // This has to stop the test on a mismatch, because the entries of calls are read by index
    // below.
    ASSERT_EQ(static_cast<int>(calls.size()), c.questions);
    EXPECT_EQ(calls[0].caption, "Group removal confirmation");
    EXPECT_EQ(calls[0].text, std::string("Really remove group:") + c.group + "?");
    if (c.questions == 2) {
        EXPECT_EQ(calls[1].text, std::string("Group ") + c.group +
                                     " has ancestors.\nDo you still want to remove it?");
    }
    EXPECT_EQ(model.store.group(c.group) == nullptr, c.removed);
    // A removed group costs exactly one store call, while a No at either question costs none.
    EXPECT_EQ(model.store.calls.size(), c.removed ? 1u : 0u);
}

// The second question comes for a group that holds users, sub groups or both. S1 merely sits
// inside B and holds nothing, so a single Yes removes it.
INSTANTIATE_TEST_SUITE_P(
    Groups, GroupRemoval,
    ::testing::Values(
        GroupRemovalCase{"WithUsersAndSubGroupsYesYes", "B", {Answer::Yes, Answer::Yes}, 2, true},
        GroupRemovalCase{"WithUsersNoAtTheSecond", "B", {Answer::Yes, Answer::No}, 2, false},
        GroupRemovalCase{"NoAtTheFirst", "B", {Answer::No}, 1, false},
        GroupRemovalCase{"WithUsersOnly", "A", {Answer::Yes, Answer::Yes}, 2, true},
        GroupRemovalCase{"WithSubGroupsOnly", "P", {Answer::Yes, Answer::No}, 2, false},
        GroupRemovalCase{"OnlyInsideOthers", "S1", {Answer::Yes}, 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Commands, ARefusedGroupRemovalKeepsTheGroupAndItsLinks) {
    model.store.failing = {"storeRemoveGroup"};
    // B has members, so both questions need a Yes before the store is reached and can refuse.
    prompter.script({Answer::Yes, Answer::Yes});
    EXPECT_FALSE(commands.removeGroup("B"));
    // Two questions and the error make three boxes. The check has to stop the test if there are
    // fewer, since the third is read by index next.
    ASSERT_EQ(boxes().size(), 3u);
    EXPECT_EQ(boxes()[2], "Group removal error: Database refused storeRemoveGroup");
    ASSERT_NE(model.store.group("B"), nullptr);
    // A refused removal must leave the links untouched in both directions, B's users as well as
    // its place in P.
    EXPECT_EQ(names(model.store.group("B")->users()), (Strings{"anna", "jan"}));
    EXPECT_EQ(names(model.store.group("P")->subGroups()), Strings{"B"});
}

TEST_F(Commands, AccessInfoShowsTheDecisionAndTheOwnEntry) {
    // The Deny sits on the outer group P at the top object, the Allows on B and A one level lower.
    // B is inside P and is denied despite its own Allow on Dialogs; A has no parent group, so its
    // Allow stands.
    model.store.loadGroupPermission("System", model.store.group("P"), pvDeny);
    model.store.loadGroupPermission("Dialogs", model.store.group("B"), pvAllow);
    model.store.loadGroupPermission("Dialogs", model.store.group("A"), pvAllow);
    // The third argument finds the object and the last is just the name to print, which is why the
    // text speaks of Okna while Dialogs decides the access.
    const auto group = commands.accessInfo(AdministrationPage::Groups, "B", "Dialogs", "Okna");
    ASSERT_TRUE(group.has_value());
    EXPECT_EQ(utf8(*group),
              "Access to Okna for group B:\neffective: DENIED\nassigned: ALLOWED\n\nGROUP: B "
              "(Biuro)\n\nUSERS: anna, jan\n\nPARENT GROUPS: P\n\nSUB GROUPS: S1, S2");
    // anna is in A, which would allow Raporty through Dialogs, and in B, which is denied through
    // P. The Deny wins. Her assigned access is NEUTRAL because she has no entry of her own.
    const auto user = commands.accessInfo(AdministrationPage::Users, "anna", "Raporty", "Raporty");
    ASSERT_TRUE(user.has_value());
    EXPECT_TRUE(utf8(*user).starts_with(
        "Access to Raporty for user anna:\neffective: DENIED\nassigned: NEUTRAL\n\nUSER: "))
        << utf8(*user);
    // A has no entry on Raporty itself, hence NEUTRAL, but its Allow on Dialogs reaches the object
    // below and makes the effective access ALLOWED.
    const auto allowed = commands.accessInfo(AdministrationPage::Groups, "A", "Raporty", "R");
    ASSERT_TRUE(allowed.has_value());
    EXPECT_TRUE(utf8(*allowed).starts_with(
        "Access to R for group A:\neffective: ALLOWED\nassigned: NEUTRAL\n\n"));
}

TEST_F(Commands, NothingIsShownOrChangedForAnUnknownObjectOrRow) {
    // This is the objectName of the item shown when the tree has no root, so the commands can
    // really receive it.
    const wxString placeholder = "No root item available, setup application";
    EXPECT_FALSE(commands.accessInfo(AdministrationPage::Users, "anna", placeholder, "X"));
    EXPECT_FALSE(commands.accessInfo(AdministrationPage::Groups, "Nikt", "System", "System"));
    EXPECT_FALSE(commands.permissionChangeable(AdministrationPage::Users, "anna", placeholder));
    // The page decides where a name is looked up: A is a group, so it is unknown on the users'
    // page and found on the groups' page in the next check.
    EXPECT_FALSE(commands.permissionChangeable(AdministrationPage::Users, "A", "System"));
    EXPECT_TRUE(commands.permissionChangeable(AdministrationPage::Groups, "A", "System"));
    // An unknown row gives an empty text rather than an error.
    EXPECT_EQ(utf8(commands.rowInfo(AdministrationPage::Users, "Nikt")), "");
}

TEST_F(Commands, ThePermissionDialogOpensWithTheOwnEntryOnly) {
    model.store.loadGroupPermission("System", model.store.group("A"), pvAllow);
    model.store.loadUserPermission("Dialogs", model.store.user("jan"), pvDeny);
    // anna belongs to A, which has an Allow on System, yet the dialog must open with Neutral
    // because the entry is not her own.
    EXPECT_EQ(commands.assignedValue(AdministrationPage::Users, "anna", "System"), pvNeutral);
    EXPECT_EQ(commands.assignedValue(AdministrationPage::Groups, "A", "System"), pvAllow);
    EXPECT_EQ(commands.assignedValue(AdministrationPage::Users, "jan", "Dialogs"), pvDeny);
    // The same holds along the object tree: jan's Deny on Dialogs is not offered as his entry for
    // Raporty below it.
    EXPECT_EQ(commands.assignedValue(AdministrationPage::Users, "jan", "Raporty"), pvNeutral);
}

TEST_F(Commands, NeutralRemovesTheOwnEntryAndARefusalIsShown) {
    model.store.loadUserPermission("Dialogs", model.store.user("jan"), pvDeny);
    EXPECT_TRUE(commands.changePermission(AdministrationPage::Users, "jan", "Dialogs", pvNeutral));
    // Neutral is not kept as an entry with that value; the entry itself disappears from the user.
    EXPECT_TRUE(model.store.user("jan")->permissions().empty());
    EXPECT_TRUE(commands.changePermission(AdministrationPage::Groups, "B", "System", pvAllow));
    EXPECT_EQ(commands.assignedValue(AdministrationPage::Groups, "B", "System"), pvAllow);
    model.store.failing = {"storeGroupPermission"};
    EXPECT_FALSE(commands.changePermission(AdministrationPage::Groups, "B", "System", pvDeny));
    EXPECT_EQ(commands.assignedValue(AdministrationPage::Groups, "B", "System"), pvAllow);
    // The brackets show what the model held when the store was called, and it is the old value
    // each time. The store is therefore written first, and the refused Deny leaves the Allow of
    // the call before it in place.
    EXPECT_EQ(model.store.calls, (Strings{"storeUserPermission jan Dialogs=Neutral (model Deny)",
                                          "storeGroupPermission B System=Allow (model none)",
                                          "storeGroupPermission B System=Deny (model Allow)"}));
    EXPECT_EQ(boxes(), Strings{"Permission change error: Database refused storeGroupPermission"});
}

} // namespace
