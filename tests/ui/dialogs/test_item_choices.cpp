/*
 * Checks the tables and the result rule of the item dialogs without opening a window. chosenIndex
 * is given modal results together with selection flags, and the add and edit tables are walked for
 * their boxes, mnemonics and help texts. Choices are identified by their position in a table,
 * counted on through all its boxes.
 */
#include "ui/dialogs/item_choices.h"

#include <gtest/gtest.h>

#include <wx/defs.h>
#include <wx/string.h>

#include <set>
#include <string>
#include <vector>

using namespace tavelon::ui;

namespace {

struct RunCase {
    const char* what;
    int modalResult;
    std::vector<bool> selected;
    int index;
};

// Two conditions must meet: the dialog ended with wxID_OK and a flag is set. With OK, {false,
// true, false, true} gives 1, the lowest set position; any other result gives -1 whatever is
// selected.
TEST(ChosenIndex, IsTheFirstSelectedChoiceAfterOkOnly) {
    const std::vector<RunCase> cases = {
        {"OK, first", wxID_OK, {true, false, false, false}, 0},
        {"OK, last", wxID_OK, {false, false, false, true}, 3},
        {"OK, the first of two selected", wxID_OK, {false, true, false, true}, 1},
        {"OK, nothing selected", wxID_OK, {false, false, false, false}, -1},
        {"OK, no choices", wxID_OK, {}, -1},
        {"Cancel", wxID_CANCEL, {false, false, true, false}, -1},
        {"another end", wxID_CLOSE, {true, false, false, false}, -1},
        {"the default answer of a closed loop", 0, {true}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(chosenIndex(c.modalResult, c.selected), c.index);
    }
}

// The letter after "&", lower case; 0 when the label has none or more than one.
wxUniChar mnemonic(const char* label) {
    const wxString text = wxString::FromUTF8(label);
    const int at = text.Find('&');
    // An "&" at the very end has no letter after it. A doubled "&&" has a second "&" and so gives
    // 0 as well. "&Zakup" passes, with "&" at 0, and gives 'z'.
    if (at == wxNOT_FOUND || at + 1 >= static_cast<int>(text.length()) ||
        text.find('&', at + 1) != wxString::npos)
        return 0;
    return wxString(text[at + 1]).Lower()[0];
}

struct DialogCase {
    const char* what;
    const ItemChoiceTexts& texts;
    std::size_t count;
    // The index at which each box begins, in order.
    std::vector<std::size_t> boxStarts;
};

TEST(ItemChoices, EachDialogHasItsChoicesInBoxesWithOneDistinctMnemonicEach) {
    const std::vector<DialogCase> cases = {
        {"add", addItemChoices(), 4, {0}},
        {"edit", editItemChoices(), 15, {0, 6, 11}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(c.texts.choices.size(), c.count);
        std::vector<std::size_t> starts;
        // One set for the whole dialog, so a letter may not repeat even in another box.
        std::set<wxUniChar> letters;
        for (std::size_t i = 0; i < c.texts.choices.size(); ++i) {
            const ItemChoice& choice = c.texts.choices[i];
            // A box begins where the title differs from that of the choice before. The std::string
            // makes this a comparison of text and not of pointers.
            if (i == 0 || std::string(choice.box) != c.texts.choices[i - 1].box)
                starts.push_back(i);
            const wxUniChar letter = mnemonic(choice.label);
            EXPECT_NE(letter, wxUniChar(0)) << choice.label;
            // insert() reports false in second when the letter is already there; lower-casing has
            // made "&K" and "&k" the same.
            EXPECT_TRUE(letters.insert(letter).second) << "repeated mnemonic in " << choice.label;
        }
        EXPECT_EQ(starts, c.boxStarts);
    }
}

TEST(ItemChoices, OnlyTheAddDialogExplainsItsChoicesInBoldWithThreeLineHelpTexts) {
    EXPECT_TRUE(addItemChoices().boldLabels);
    EXPECT_FALSE(editItemChoices().boldLabels);
    // Two line breaks make three lines.
    for (const ItemChoice& choice : addItemChoices().choices)
        EXPECT_EQ(wxString::FromUTF8(choice.help).Freq('\n'), 2) << choice.label;
    for (const ItemChoice& choice : editItemChoices().choices)
        EXPECT_STREQ(choice.help, "") << choice.label;
}

} // namespace
