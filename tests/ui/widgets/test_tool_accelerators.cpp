// The Alt keys a tool bar gives its parent window: one per marked letter, enabled buttons only.
#include "ui/widgets/tool_accelerators.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tavelon::ui;

namespace {

using Keys = std::vector<AltKey>;

TEST(ToolAccelerators, TheLetterAfterTheFirstAmpersandInUpperCase) {
    ToolAccelerators accelerators;
    EXPECT_TRUE(accelerators.addButton(10, L"&Add"));
    EXPECT_TRUE(accelerators.addButton(11, L"E&xport / Import"));
    EXPECT_FALSE(accelerators.addButton(12, L"Print&"));
    EXPECT_FALSE(accelerators.addButton(13, L"Refresh"));
    EXPECT_TRUE(accelerators.addButton(14, L"&Łącz"));
    EXPECT_EQ(accelerators.table(), (Keys{{'A', 10}, {'X', 11}, {0x141, 14}}));
}

TEST(ToolAccelerators, OneLetterOnTwoButtonsGivesBothInIdOrder) {
    ToolAccelerators accelerators;
    accelerators.addButton(30, L"&Filtry");
    accelerators.addButton(20, L"&Filters");
    accelerators.addButton(25, L"&Add");
    EXPECT_EQ(accelerators.table(), (Keys{{'F', 20}, {'A', 25}, {'F', 30}}));
}

TEST(ToolAccelerators, ADisabledButtonsKeyIsGoneUntilItIsEnabledAgain) {
    ToolAccelerators accelerators;
    accelerators.addButton(1, L"&Add");
    accelerators.addButton(2, L"&Delete");
    accelerators.addButton(3, L"&Edit");
    EXPECT_TRUE(accelerators.setEnabled(2, false));
    EXPECT_EQ(accelerators.table(), (Keys{{'A', 1}, {'E', 3}}));
    EXPECT_TRUE(accelerators.setEnabled(2, false));
    EXPECT_EQ(accelerators.table(), (Keys{{'A', 1}, {'E', 3}}));
    EXPECT_TRUE(accelerators.setEnabled(2, true));
    EXPECT_EQ(accelerators.table(), (Keys{{'A', 1}, {'D', 2}, {'E', 3}}));
    // A button without a letter has no key to switch.
    EXPECT_FALSE(accelerators.setEnabled(4, true));
    EXPECT_EQ(accelerators.table(), (Keys{{'A', 1}, {'D', 2}, {'E', 3}}));
}

} // namespace
