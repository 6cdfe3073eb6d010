/*
 * Checks the tree of named nodes kept by a store, and the links between nodes used on their own.
 * The table-driven part runs short scripts of registrations and removals, then compares a text
 * dump of the whole tree and checks its consistency. The later tests call the store and node
 * methods directly for what the dump does not show, such as captions, image indices and lookup
 * results. Throughout, a parent's child list and a child's parent pointer must agree, and the
 * store's root must match the node carrying the root flag.
 */
#include "recording_store.h"
#include "tree_dump.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using tavelon::ui::AccessManagerObject;
using tavelon::ui::test::dumpTree;
using tavelon::ui::test::expectConsistentTree;
using tavelon::ui::test::names;
using tavelon::ui::test::RecordingStore;

// "+Name" registers without a parent, "+Parent/Name" under the node of that name, "-Name"
// unregisters.
void run(RecordingStore& store, const std::vector<std::string>& steps) {
    // The first character picks the action and the rest is the operand: "+System/Dialogs" gives
    // "System/Dialogs", split at the slash into parent "System" and name "Dialogs".
    for (const std::string& step : steps) {
        const std::string what = step.substr(1);
        if (step[0] == '-') {
            store.unregisterObject(wxString::FromUTF8(what));
            continue;
        }
        const auto slash = what.find('/');
        AccessManagerObject* parent = nullptr;
        std::string name = what;
        if (slash != std::string::npos) {
            parent = store.accessObject(wxString::FromUTF8(what.substr(0, slash)));
            // A parent must be registered by an earlier step. A failed ASSERT returns from this
            // helper only, so the calling test still goes on to compare the tree.
            ASSERT_NE(parent, nullptr) << step;
            name = what.substr(slash + 1);
        }
        AccessManagerObject* node = store.registerObject(parent, wxString::FromUTF8(name), -1);
        // Holds for repeated names and refused moves too: the call returns the node that lookup by
        // name finds, whether or not its place changed.
        ASSERT_EQ(node, store.accessObject(wxString::FromUTF8(name))) << step;
    }
}

// In the expected tree, "*" marks the root, braces enclose children in list order, commas separate
// siblings and a space separates nodes without a parent. So "*Other System{Dialogs}" is a root
// Other beside a parentless System that has one child.
struct TreeCase {
    const char* what;
    friend void PrintTo(const TreeCase& c, std::ostream* os) { *os << c.what; }
    std::vector<std::string> steps;
    std::string tree;
};

class ObjectTree : public testing::TestWithParam<TreeCase> {};

TEST_P(ObjectTree, BuildsTheTree) {
    const TreeCase& c = GetParam();
    RecordingStore store;
    run(store, c.steps);
    EXPECT_EQ(dumpTree(store), c.tree) << c.what;
    expectConsistentTree(store);
}

// Each case starts from an empty store. In the case about a node below itself, "+Report/Dialogs"
// would hang Dialogs under its own child and "+Dialogs/System" would do the same to the root; both
// leave the links as they were, so the dump still shows System, Dialogs and Report in one chain.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectTree,
    testing::Values(
        TreeCase{"the first registration without a parent is the root", {"+System"}, "*System"},
        TreeCase{"a child under the root", {"+System", "+System/Dialogs"}, "*System{Dialogs}"},
        TreeCase{"children keep the order they were added",
                 {"+System", "+System/Dialogs", "+System/Settings", "+Dialogs/Report"},
                 "*System{Dialogs{Report},Settings}"},
        TreeCase{"a second registration without a parent becomes the root; the former root "
                 "keeps its children and loses only the flag",
                 {"+System", "+System/Dialogs", "+Other"},
                 "*Other System{Dialogs}"},
        TreeCase{"unregistering a middle node hangs its children at the end of its parent's "
                 "list",
                 {"+System", "+System/Dialogs", "+Dialogs/Report", "+Dialogs/Print",
                  "+System/Settings", "-Dialogs"},
                 "*System{Settings,Report,Print}"},
        TreeCase{"unregistering a leaf", {"+System", "+System/Dialogs", "-Dialogs"}, "*System"},
        TreeCase{"unregistering a name never registered changes nothing",
                 {"+System", "+System/Dialogs", "-Ghost", "-dialogs"},
                 "*System{Dialogs}"},
        TreeCase{"names differ by case",
                 {"+System", "+System/Dialogs", "+System/dialogs"},
                 "*System{Dialogs,dialogs}"},
        TreeCase{"registering a name again under the same parent keeps one node in its place",
                 {"+System", "+System/Dialogs", "+System/Settings", "+System/Dialogs"},
                 "*System{Dialogs,Settings}"},
        TreeCase{"registering a name again under another parent moves the node with its "
                 "children",
                 {"+System", "+System/Dialogs", "+Dialogs/Report", "+System/Settings",
                  "+Settings/Dialogs"},
                 "*System{Settings{Dialogs{Report}}}"},
        TreeCase{"registering the root again without a parent keeps it the root",
                 {"+System", "+System/Dialogs", "+System"},
                 "*System{Dialogs}"},
        TreeCase{"registering a child again without a parent takes it out of its parent as "
                 "the new root",
                 {"+System", "+System/Dialogs", "+Dialogs"},
                 "*Dialogs System"},
        TreeCase{
            "a node is never registered below itself",
            {"+System", "+System/Dialogs", "+Dialogs/Report", "+Report/Dialogs", "+Dialogs/System"},
            "*System{Dialogs{Report}}"},
        TreeCase{"unregistering the root leaves no root; its children stand alone",
                 {"+System", "+System/Dialogs", "+System/Settings", "-System"},
                 "Dialogs Settings"},
        TreeCase{"a new registration after the root was unregistered is the root",
                 {"+System", "+System/Dialogs", "-System", "+System"},
                 "Dialogs *System"}),
    [](const testing::TestParamInfo<TreeCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so the index is
        // used instead of the description, which contains spaces.
        return "Case" + std::to_string(info.index);
    });

TEST(ObjectTreeStore, UnregisteringTheRootClearsTheStoresRoot) {
    RecordingStore store;
    store.registerObject(nullptr, "System", -1);
    store.registerObject(store.accessObject("System"), "Dialogs", -1);
    store.unregisterObject("System");
    EXPECT_EQ(store.rootObject(), nullptr);
    EXPECT_EQ(store.accessObject("System"), nullptr);
    ASSERT_NE(store.accessObject("Dialogs"), nullptr);
    // The orphaned child stays registered without a parent, but it is not promoted to root in
    // place of the removed node.
    EXPECT_EQ(store.accessObject("Dialogs")->parent(), nullptr);
    EXPECT_FALSE(store.accessObject("Dialogs")->isRoot());
}

TEST(ObjectTreeStore, RegisteringAgainUpdatesTheSameNode) {
    RecordingStore store;
    AccessManagerObject* system = store.registerObject(nullptr, "System", -1);
    AccessManagerObject* dialogs = store.registerObject(system, "Dialogs", -1);
    // Sets a caption so that the second registration has something to reset.
    dialogs->setCaption("Okna");
    AccessManagerObject* again = store.registerObject(system, "Dialogs", -1);
    EXPECT_EQ(again, dialogs);
    // As a new node would: no caption until the caller sets one.
    EXPECT_TRUE(again->caption().empty());
    EXPECT_EQ(system->children().size(), 1u);
    EXPECT_EQ(store.objectList().size(), 2u);
}

TEST(ObjectTreeStore, ImageIndexWithoutImageListIsNone) {
    RecordingStore store;
    ASSERT_EQ(store.pictures(), nullptr);
    // Without a list no index can be valid, so even 0 ends up as -1. The index is also part of the
    // name, which makes each pass register a new node.
    for (int index : {-1, 0, 1, 5}) {
        const wxString name = wxString::Format("Object%d", index);
        EXPECT_EQ(store.registerObject(nullptr, name, index)->imageIndex(), -1) << index;
    }
    // Registering by index does not create a list, unlike registering with a bitmap.
    EXPECT_EQ(store.pictures(), nullptr);
}

TEST(ObjectTreeStore, ObjectListIsMadeAnewInNameOrder) {
    RecordingStore store;
    AccessManagerObject* system = store.registerObject(nullptr, "System", -1);
    store.registerObject(system, "dialogs", -1);
    store.registerObject(system, "Dialogs", -1);
    store.registerObject(system, "Zeta", -1);
    using Names = std::vector<std::string>;
    // The order is case-sensitive, with capitals first: "Zeta" comes before "dialogs", and
    // "Dialogs" and "dialogs" are two separate entries.
    EXPECT_EQ(names(store.objectList()), (Names{"Dialogs", "System", "Zeta", "dialogs"}));
    store.unregisterObject("Zeta");
    EXPECT_EQ(names(store.objectList()), (Names{"Dialogs", "System", "dialogs"}));
}

// Nodes on their own, outside any store.
TEST(AccessManagerObjectNode, AddingAChildTwiceListsItOnce) {
    AccessManagerObject parent("P", nullptr), child("C", nullptr);
    parent.addChild(&child);
    parent.addChild(&child);
    // The link already exists from addChild, so setting it from the child's side must not add a
    // second entry.
    child.setParent(&parent);
    EXPECT_EQ(parent.children(), std::vector<AccessManagerObject*>{&child});
    EXPECT_EQ(child.parent(), &parent);
}

TEST(AccessManagerObjectNode, AnewParentTakesTheNodeOutOfTheFormerOne) {
    AccessManagerObject first("First", nullptr), second("Second", nullptr), child("C", nullptr);
    first.addChild(&child);
    // One call on the child has to update three places: the former parent's list, the new parent's
    // list and the child's own pointer.
    child.setParent(&second);
    EXPECT_TRUE(first.children().empty());
    EXPECT_EQ(second.children(), std::vector<AccessManagerObject*>{&child});
    EXPECT_EQ(child.parent(), &second);
    child.setParent(nullptr);
    EXPECT_TRUE(second.children().empty());
    EXPECT_EQ(child.parent(), nullptr);
}

TEST(AccessManagerObjectNode, RemovingAChildClearsItsParent) {
    AccessManagerObject parent("P", nullptr), child("C", nullptr), other("O", nullptr);
    parent.addChild(&child);
    // Removing a node that is not in the list leaves the list as it is.
    parent.removeChild(&other);
    EXPECT_EQ(parent.children().size(), 1u);
    parent.removeChild(&child);
    EXPECT_TRUE(parent.children().empty());
    EXPECT_EQ(child.parent(), nullptr);
}

TEST(AccessManagerObjectNode, NoNodeGoesBelowItself) {
    AccessManagerObject top("Top", nullptr), middle("Middle", nullptr), low("Low", nullptr);
    top.addChild(&middle);
    middle.addChild(&low);
    // With Top above Middle above Low, this would close a loop. The next two calls try the same
    // from the child's side and with a node as its own parent; all three must leave the links
    // untouched.
    low.addChild(&top);
    top.setParent(&low);
    middle.addChild(&middle);
    EXPECT_EQ(top.parent(), nullptr);
    EXPECT_TRUE(low.children().empty());
    EXPECT_EQ(middle.children(), std::vector<AccessManagerObject*>{&low});
}

TEST(AccessManagerObjectNode, DestroyedNodeHandsItsChildrenToItsParent) {
    AccessManagerObject top("Top", nullptr), first("First", nullptr), second("Second", nullptr);
    top.addChild(&first);
    {
        // The inner scope ends this node's life while the others still exist. Top's list goes from
        // First, Middle to First, Second: the destroyed node drops out and its child is taken
        // over.
        AccessManagerObject middle("Middle", nullptr);
        top.addChild(&middle);
        middle.addChild(&second);
    }
    EXPECT_EQ(top.children(), (std::vector<AccessManagerObject*>{&first, &second}));
    EXPECT_EQ(second.parent(), &top);
}

TEST(AccessManagerObjectNode, SetRootMovesTheFlagAndTheStoresRoot) {
    RecordingStore store;
    AccessManagerObject* system = store.registerObject(nullptr, "System", -1);
    AccessManagerObject* dialogs = store.registerObject(system, "Dialogs", -1);
    // Making a child the root also detaches it from its parent, since a root has none, and takes
    // the flag from the former root.
    dialogs->setRoot(true);
    EXPECT_EQ(store.rootObject(), dialogs);
    EXPECT_FALSE(system->isRoot());
    EXPECT_TRUE(system->children().empty());
    // System no longer carries the flag, so clearing it again must not disturb the store's current
    // root.
    system->setRoot(false);
    EXPECT_EQ(store.rootObject(), dialogs);
    // Clearing the flag on the actual root leaves the store with no root; System is not put back.
    dialogs->setRoot(false);
    EXPECT_EQ(store.rootObject(), nullptr);
    EXPECT_FALSE(dialogs->isRoot());
    expectConsistentTree(store);
}

TEST(AccessManagerObjectNode, TheRootGivenAParentStopsBeingTheRoot) {
    RecordingStore store;
    AccessManagerObject* system = store.registerObject(nullptr, "System", -1);
    // Registered without a parent, Other takes over as root, and System stays as a plain
    // parentless node.
    AccessManagerObject* other = store.registerObject(nullptr, "Other", -1);
    // Gaining a parent costs Other the root flag, and System does not become root in its place, so
    // the store has none.
    store.addChildObject(system, other);
    EXPECT_EQ(store.rootObject(), nullptr);
    EXPECT_FALSE(other->isRoot());
    EXPECT_EQ(other->parent(), system);
    expectConsistentTree(store);
}

} // namespace
