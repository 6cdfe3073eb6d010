// The classification picker built by itself on a real display, over small files of its own.
#include "ui/dialogs/classification_dialog.h"

#include "tavelon/test/temporary_folder.h"
#include "tests/ui/widgets/gui_support.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>
#include <wx/treectrl.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace tavelon::ui;
using namespace tavelon::ui::testing;

namespace {

// Keeps the Polish texts independent of the locale the tests run under.
wxString utf8(const char* text) {
    return wxString::FromUTF8(text);
}

// Group 0 and group 1 each have one subgroup and one kind. The kind 012 has a second description
// line, 101 has two rates and 01 has none; the last group's id is too long to be listed.
const char* const groups = R"(<?xml version="1.0" encoding="UTF-8"?>
<kst>
  <group id="0"><desc>GRUNTY</desc><rate value="0"/></group>
  <group id="01"><desc>GRUNTY ROLNE</desc></group>
  <group id="012"><desc>Łąki trwałe</desc><desc>druga linia</desc><rate value="0"/></group>
  <group id="1"><desc>BUDYNKI</desc></group>
  <group id="10"><desc>Budynki niemieszkalne</desc><rate value="2.5"/></group>
  <group id="101"><desc>Budynki przemysłowe</desc><rate value="2.5"/><rate value="10"/></group>
  <group id="1011"><desc>cztery znaki</desc></group>
</kst>
)";

// Each test gets a fresh folder with the file above, then calls open to build the dialog. Much can
// be checked without showing it; run is needed only where the dialog has to end.
class Picker : public ::testing::Test {
protected:
    Picker() { std::ofstream(folder / "gus.xml", std::ios::binary) << groups; }

    wxString file() const { return wxString::FromUTF8((folder / "gus.xml").string()); }

    // An empty path stands for the fixture's own file.
    void open(const wxString& symbol, double rate, const wxString& path = wxString()) {
        dialog = std::make_unique<GusDialog>(nullptr, symbol, rate, path.empty() ? file() : path);
    }

    // Gives null when no child has that name or it is of another type. The helpers below use the
    // result unchecked, so the dialog must be open and the names must match.
    template <class T>
    T* find(const char* name) const {
        return dynamic_cast<T*>(dialog->FindWindow(name));
    }
    wxTreeCtrl* tree() const { return find<wxTreeCtrl>("classification"); }
    wxListBox* rates() const { return find<wxListBox>("rates"); }
    wxString field(const char* name) const { return find<wxTextCtrl>(name)->GetValue(); }
    bool okEnabled() const { return dialog->FindWindow(wxID_OK)->IsEnabled(); }
    wxString selectedLabel() const {
        // The toolkit's tree selects its hidden root when nothing else is selected.
        const wxTreeItemId item = tree()->GetSelection();
        return item.IsOk() && item != tree()->GetRootItem() ? tree()->GetItemText(item)
                                                            : wxString();
    }
    // The labels of the tree, depth first.
    std::vector<wxString> labels() const {
        std::vector<wxString> result;
        std::function<void(wxTreeItemId)> walk = [&](wxTreeItemId parent) {
            // The cookie holds the position among one parent's children, so each level of the
            // recursion needs its own.
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = tree()->GetFirstChild(parent, cookie); child.IsOk();
                 child = tree()->GetNextChild(parent, cookie)) {
                result.push_back(tree()->GetItemText(child));
                walk(child);
            }
        };
        if (tree()->GetRootItem().IsOk())
            walk(tree()->GetRootItem());
        return result;
    }
    // Picks the first item with exactly this label, depth first, and selects it through the tree,
    // so that the dialog reacts to the tree's own selection event.
    void select(const char* label) {
        std::function<wxTreeItemId(wxTreeItemId)> walk = [&](wxTreeItemId parent) {
            wxTreeItemIdValue cookie;
            for (wxTreeItemId child = tree()->GetFirstChild(parent, cookie); child.IsOk();
                 child = tree()->GetNextChild(parent, cookie)) {
                if (tree()->GetItemText(child) == utf8(label))
                    return child;
                if (wxTreeItemId found = walk(child); found.IsOk())
                    return found;
            }
            return wxTreeItemId();
        };
        const wxTreeItemId item = walk(tree()->GetRootItem());
        // A fatal check in a helper leaves only the helper: the test goes on with the old
        // selection.
        ASSERT_TRUE(item.IsOk()) << label;
        tree()->SelectItem(item);
    }
    // Hands the tree a key event directly, without needing the keyboard focus. It is handled
    // before the call returns, so the result can be checked on the next line.
    void key(int code) {
        wxTreeEvent event(wxEVT_TREE_KEY_DOWN, tree());
        wxKeyEvent press(wxEVT_KEY_DOWN);
        press.m_keyCode = code;
        event.SetKeyEvent(press);
        tree()->ProcessWindowEvent(event);
    }
    // Runs the dialog; steps act on it once it is shown. Still open after the steps, or ten
    // seconds on: -2.
    int run(const std::function<void()>& steps) {
        return tavelon::test::runModal(*dialog, steps, std::chrono::seconds(10), -2);
    }

    // Declared before the dialog and so destroyed after it: the file is there for as long as the
    // dialog lives.
    tavelon::test::TemporaryFolder folder{"tavelon-picker"};
    std::unique_ptr<GusDialog> dialog;
};

// Seven groups are in the file and six in the tree. The label takes only the first description
// line, so "druga linia" does not appear here.
TEST_F(Picker, IsBuiltAsTheFileSaysWithoutTheFourCharacterGroup) {
    open("", 0);
    EXPECT_EQ(dialog->GetTitle(), "Klasyfikacja i stawki amortyzacji środków trwałych");
    EXPECT_EQ(dialog->GetSize(), wxSize(548, 423));
    EXPECT_EQ(labels(), (std::vector<wxString>{
                            "0 GRUNTY", "01 GRUNTY ROLNE", utf8("012 Łąki trwałe"), "1 BUDYNKI",
                            "10 Budynki niemieszkalne", utf8("101 Budynki przemysłowe")}));
}

TEST_F(Picker, AnEmptySymbolSelectsNothingAndOnlyEscapeEnds) {
    // The rate of 2.5 is given without a symbol, and the rate field is still to stay empty.
    open("", 2.5);
    EXPECT_TRUE(selectedLabel().empty());
    EXPECT_TRUE(field("symbol").empty());
    EXPECT_TRUE(field("rate").empty());
    EXPECT_TRUE(field("description").empty());
    EXPECT_FALSE(okEnabled());
    // Both start as false, so the test fails if the steps never run.
    bool openAfterEnter = false;
    bool focusInTree = false;
    const int result = run([&] {
        focusInTree = wxWindow::FindFocus() == tree();
        key(WXK_RETURN);
        openAfterEnter = dialog->IsModal();
        key(WXK_ESCAPE);
    });
    EXPECT_TRUE(openAfterEnter);
    EXPECT_TRUE(focusInTree);
    EXPECT_EQ(result, wxID_CANCEL);
}

// The rate 0 matches nothing listed, and the field shows the first listed rate, 2,5. Enter must
// leave the dialog open, as only three-character kinds can be chosen; Escape then ends it with the
// cancel result.
TEST_F(Picker, ASubgroupIsShownWithItsGroupOpenAndCannotBeChosen) {
    open("10", 0);
    EXPECT_EQ(selectedLabel(), "10 Budynki niemieszkalne");
    EXPECT_TRUE(tree()->IsExpanded(tree()->GetItemParent(tree()->GetSelection())));
    EXPECT_EQ(field("symbol"), "10");
    EXPECT_EQ(field("rate"), "2,5");
    EXPECT_FALSE(okEnabled());
    EXPECT_EQ(run([&] {
                  key(WXK_RETURN);
                  key(WXK_ESCAPE);
              }),
              wxID_CANCEL);
}

TEST_F(Picker, AKindWithTheGivenRateEndsWithEnter) {
    open("101", 10);
    EXPECT_EQ(field("symbol"), "101");
    EXPECT_TRUE(okEnabled());
    ASSERT_EQ(rates()->GetCount(), 2u);
    EXPECT_EQ(rates()->GetString(0), "2,5");
    // The given 10 equals the second listed rate, so index 1 is selected. The field shows the
    // number formatted, "10,0", not the text from the file.
    EXPECT_EQ(rates()->GetSelection(), 1);
    EXPECT_EQ(field("rate"), "10,0");
    EXPECT_EQ(run([&] { key(WXK_RETURN); }), wxID_OK);
    EXPECT_EQ(dialog->symbol(), "101");
    EXPECT_EQ(dialog->rate(), 10.0);
}

// 7.25 is not among 2.5 and 10. The list falls back to its first row, but the field and the result
// keep the given number.
TEST_F(Picker, ARateTheKindDoesNotListIsShownAsGiven) {
    open("101", 7.25);
    EXPECT_EQ(rates()->GetSelection(), 0);
    EXPECT_EQ(field("rate"), "7,25");
    EXPECT_EQ(dialog->rate(), 7.25);
}

TEST_F(Picker, ChoosingAgainFollowsTheSelection) {
    open("101", 0);
    EXPECT_EQ(field("rate"), "2,5");
    rates()->SetSelection(1);
    // Setting the selection from code sends no event, so the one a user's click would cause is
    // built and sent by hand.
    wxCommandEvent chosen(wxEVT_LISTBOX, rates()->GetId());
    chosen.SetEventObject(rates());
    chosen.SetInt(1);
    rates()->ProcessWindowEvent(chosen);
    // A rate picked from the list appears as the file writes it, "10"; the same rate given to open
    // would read "10,0".
    EXPECT_EQ(field("rate"), "10");
    select(utf8("012 Łąki trwałe").utf8_str());
    // The description field has every line of the entry, while the label in the tree has only the
    // first.
    EXPECT_EQ(field("description"), utf8("Łąki trwałe\ndruga linia\n"));
    EXPECT_TRUE(okEnabled());
    select("01 GRUNTY ROLNE");
    EXPECT_FALSE(okEnabled());
    EXPECT_EQ(field("symbol"), "01");
    // This subgroup lists no rates, so the row and the rate left by 012 must be cleared.
    EXPECT_EQ(rates()->GetCount(), 0u);
    EXPECT_TRUE(field("rate").empty());
}

TEST_F(Picker, TheSearchShowsTheMatchesWithTheirAncestors) {
    open("101", 0);
    // Setting the value sends the text event, so the tree is filtered by the time the call
    // returns.
    find<wxTextCtrl>("search")->SetValue(utf8("ŁĄKI"));
    EXPECT_EQ(labels(),
              (std::vector<wxString>{"0 GRUNTY", "01 GRUNTY ROLNE", utf8("012 Łąki trwałe")}));
    // The kind 101 chosen at the start is filtered out. The selection goes to the match itself and
    // not to the ancestors shown above it.
    EXPECT_EQ(selectedLabel(), utf8("012 Łąki trwałe"));
    EXPECT_EQ(field("symbol"), "012");
    // Both words must match: 10 and 101 do. Group 1 has only the word, not the symbol, and is
    // shown just as their ancestor, so the first match, 10, is selected.
    find<wxTextCtrl>("search")->SetValue("budynki 10");
    EXPECT_EQ(labels(), (std::vector<wxString>{"1 BUDYNKI", "10 Budynki niemieszkalne",
                                               utf8("101 Budynki przemysłowe")}));
    EXPECT_EQ(selectedLabel(), "10 Budynki niemieszkalne");
    find<wxTextCtrl>("search")->SetValue("");
    EXPECT_EQ(labels().size(), 6u);
}

TEST_F(Picker, AMissingFileIsReportedWithItsFullPathAndNothingCanBeChosen) {
    // Must exist before open, because the file is read and the error logged while the dialog is
    // being built.
    ErrorLog log;
    const wxString missing = file() + ".brak";
    open("101", 2.5, missing);
    EXPECT_TRUE(labels().empty());
    EXPECT_FALSE(okEnabled());
    // The symbol and the rate given to open are dropped when there is no item to select.
    EXPECT_TRUE(field("symbol").empty());
    EXPECT_TRUE(field("rate").empty());
    ASSERT_EQ(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0], "Error loading file \"" + missing + "\".");
}

} // namespace
