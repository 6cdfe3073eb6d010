// The Alt keys a tool bar gives its parent window: one per marked letter, enabled buttons only.
#include "ui/widgets/tool_accelerators.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavelon::ui;

namespace {

using Keys = std::vector<AltKey>;

// Buttons are registered by id and label, and table() gives the letter and id pairs of those
// enabled at that moment. addButton tells whether the label has a marked letter; a button without
// one gets no entry and cannot be switched later. The table is ordered by id, not by letter or by
// order of adding.
TEST(ToolAccelerators, TheLetterAfterTheFirstAmpersandInUpperCase) {
    ToolAccelerators accelerators;
    EXPECT_TRUE(accelerators.addButton(10, "&Add"));
    EXPECT_TRUE(accelerators.addButton(11, "E&xport / Import"));
    // The ampersand has no letter after it, so this counts as unmarked.
    EXPECT_FALSE(accelerators.addButton(12, "Print&"));
    EXPECT_FALSE(accelerators.addButton(13, "Refresh"));
    EXPECT_TRUE(accelerators.addButton(14, "&Łącz"));
    EXPECT_EQ(accelerators.table(), (Keys{{'A', 10}, {'X', 11}, {0x141, 14}}));
}

TEST(ToolAccelerators, OneLetterOnTwoButtonsGivesBothInIdOrder) {
    ToolAccelerators accelerators;
    // Added as 30, 20, 25 and listed as 20, 25, 30. The shared F keeps both of its entries.
    accelerators.addButton(30, "&Filtry");
    accelerators.addButton(20, "&Filters");
    accelerators.addButton(25, "&Add");
    EXPECT_EQ(accelerators.table(), (Keys{{'F', 20}, {'A', 25}, {'F', 30}}));
}

TEST(ToolAccelerators, ADisabledButtonsKeyIsGoneUntilItIsEnabledAgain) {
    ToolAccelerators accelerators;
    accelerators.addButton(1, "&Add");
    accelerators.addButton(2, "&Delete");
    accelerators.addButton(3, "&Edit");
    EXPECT_TRUE(accelerators.setEnabled(2, false));
    EXPECT_EQ(accelerators.table(), (Keys{{'A', 1}, {'E', 3}}));
    // Disabling twice still returns true: the result tells that the button has a key, not that
    // anything changed.
    EXPECT_TRUE(accelerators.setEnabled(2, false));
    EXPECT_EQ(accelerators.table(), (Keys{{'A', 1}, {'E', 3}}));
    EXPECT_TRUE(accelerators.setEnabled(2, true));
    // D comes back to its place between 1 and 3, because the id decides the order.
    EXPECT_EQ(accelerators.table(), (Keys{{'A', 1}, {'D', 2}, {'E', 3}}));
    // A button without a letter has no key to switch.
    EXPECT_FALSE(accelerators.setEnabled(4, true));
    EXPECT_EQ(accelerators.table(), (Keys{{'A', 1}, {'D', 2}, {'E', 3}}));
}

} // namespace
