// The scroll area's arrow strips and the toolbar's button rows, without a window.

#include "Kestrel/KestrelSqlGui/scrolllayout.h"

#include <gtest/gtest.h>

using namespace tavelon::kestrel;

namespace {

TScrollChild button(int left, int top, int width, int height) {
    TScrollChild child;
    child.bounds = {left, top, width, height};
    child.button = true;
    return child;
}

TScrollChild separator(int left, int width, int height) {
    TScrollChild child = button(left, 0, width, height);
    child.separator = true;
    return child;
}

std::vector<int> tops(const std::vector<TScrollChild>& children) {
    std::vector<int> out;
    for (const auto& c : children)
        out.push_back(c.bounds.top);
    return out;
}

// A vertical toolbar as the dialog form makes it: 100 wide, buttons 53 high.
class VerticalToolbar : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<TScrollChild> none;
        toolbar.SetStyle(tsVert, {25, 200}, none);
    }

    // Buttons as a toolbar gives them on arrival: its button size, one after the other.
    std::vector<TScrollChild> buttons(int count) {
        std::vector<TScrollChild> out;
        for (int i = 0; i < count; ++i)
            out.push_back(button(0, i + 1, 1, 1));
        toolbar.SetButtonsSize(53, out);
        return out;
    }

    TToolbarLayout toolbar;
};

TEST_F(VerticalToolbar, ButtonsGoAcrossTheWholeWidthFrom30Down) {
    auto children = buttons(2);
    toolbar.AlignControls({100, 300}, children);
    EXPECT_EQ(children[0].bounds, (TLayoutRect{0, 30, 100, 53}));
    EXPECT_EQ(children[1].bounds, (TLayoutRect{0, 83, 100, 53}));
    for (TScrollSide side : {sdLeft, sdRight, sdTop, sdBottom}) {
        EXPECT_FALSE(toolbar.stripVisible(side)) << side;
        EXPECT_FALSE(toolbar.arrowEnabled(side)) << side;
    }
}

TEST_F(VerticalToolbar, OverflowShowsTheDownStripAndAClickScrollsByOneButton) {
    auto children = buttons(4);
    toolbar.AlignControls({100, 200}, children);
    EXPECT_EQ(tops(children), (std::vector<int>{30, 83, 136, 189}));
    EXPECT_TRUE(toolbar.stripVisible(sdBottom));
    EXPECT_TRUE(toolbar.arrowEnabled(sdBottom));
    EXPECT_FALSE(toolbar.stripVisible(sdTop));
    EXPECT_EQ(toolbar.stripBounds(sdBottom), (TLayoutRect{0, 170, 100, 30}));
    EXPECT_EQ(toolbar.arrowBounds(sdBottom), (TLayoutRect{0, 0, 100, 30}));

    toolbar.ArrowClick(sdBottom, children);
    toolbar.AlignControls({100, 200}, children);
    EXPECT_EQ(toolbar.OriginalY(), -53);
    EXPECT_EQ(tops(children), (std::vector<int>{-23, 30, 83, 136}));
    EXPECT_TRUE(toolbar.stripVisible(sdTop));
    EXPECT_TRUE(toolbar.arrowEnabled(sdTop));
    EXPECT_EQ(toolbar.stripBounds(sdTop), (TLayoutRect{0, 0, 100, 30}));
    // The last button now ends at 188: nothing more below.
    EXPECT_FALSE(toolbar.stripVisible(sdBottom));

    toolbar.ArrowClick(sdTop, children);
    toolbar.AlignControls({100, 200}, children);
    EXPECT_EQ(toolbar.OriginalY(), 0);
    EXPECT_EQ(tops(children), (std::vector<int>{30, 83, 136, 189}));
    EXPECT_FALSE(toolbar.stripVisible(sdTop));
    EXPECT_TRUE(toolbar.stripVisible(sdBottom));
}

TEST_F(VerticalToolbar, HorizontalButtonStatesAreIgnored) {
    auto children = buttons(1);
    children[0].bounds.width = 300;
    toolbar.SetHorizButtons(bsVisible);
    toolbar.SetVertButtons(bsHidden);
    toolbar.AlignControls({100, 200}, children);
    EXPECT_EQ(toolbar.HorizButtons(), bsHidden);
    EXPECT_EQ(toolbar.VertButtons(), bsAuto);
    EXPECT_FALSE(toolbar.stripVisible(sdLeft));
    EXPECT_FALSE(toolbar.stripVisible(sdRight));
}

TEST_F(VerticalToolbar, ButtonsAreOrderedByTheirTopsAndHiddenOnesKeepTheirPlace) {
    std::vector<TScrollChild> children = {button(0, 100, 10, 20), button(0, 10, 10, 30),
                                          button(0, 50, 10, 40), button(0, 50, 10, 50),
                                          button(7, 8, 9, 10)};
    children[4].visible = false;
    toolbar.AlignControls({100, 400}, children);
    // Equal tops keep the children's order.
    EXPECT_EQ(tops(children), (std::vector<int>{150, 30, 60, 100, 8}));
    EXPECT_EQ(children[4].bounds, (TLayoutRect{7, 8, 9, 10}));
    EXPECT_EQ(toolbar.FindLastButtonPos(children), 150);
}

// Five buttons of 53 need 30 + 265 pixels in one column: a shorter bar takes as few more
// columns as hold them all, the first filled down first, and scrolls only beyond the most.
TEST_F(VerticalToolbar, AShortBarLaysItsButtonsDownTwoColumnsInOrder) {
    auto children = buttons(5);
    const struct {
        int length, most, columns;
    } cases[] = {{295, 2, 1}, {294, 2, 2}, {189, 3, 2}, {188, 2, 2}, {188, 3, 3}, {100, 1, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(toolbar.ColumnsToFit(c.length, children, c.most), c.columns)
            << c.length << " long, at most " << c.most;
    toolbar.SetColumns(2);
    toolbar.AlignControls({200, 200}, children);
    const TLayoutRect placed[] = {{0, 30, 100, 53},
                                  {0, 83, 100, 53},
                                  {0, 136, 100, 53},
                                  {100, 30, 100, 53},
                                  {100, 83, 100, 53}};
    for (std::size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(children[i].bounds, placed[i]) << i;
    EXPECT_FALSE(toolbar.stripVisible(sdBottom));
    // Laid out again, the order holds; back in one column it is the first order.
    toolbar.AlignControls({200, 200}, children);
    EXPECT_EQ(children[3].bounds, placed[3]);
    toolbar.SetColumns(1);
    toolbar.AlignControls({100, 400}, children);
    for (std::size_t i = 0; i < children.size(); ++i)
        EXPECT_EQ(children[i].bounds, (TLayoutRect{0, 30 + 53 * static_cast<int>(i), 100, 53}))
            << i;
}

TEST(Toolbar, ButtonsSizeSizesEveryButtonButSeparatorsAndSetsTheStep) {
    TToolbarLayout toolbar;
    TScrollChild plain;
    plain.bounds = {0, 0, 70, 22};
    std::vector<TScrollChild> children = {button(0, 0, 25, 25), separator(0, 8, 25), plain};
    toolbar.SetButtonsSize(40, children);
    EXPECT_EQ(toolbar.ButtonsSize(), 40);
    EXPECT_EQ(toolbar.Step(), 40);
    EXPECT_EQ(children[0].bounds.size(), (TLayoutSize{40, 40}));
    EXPECT_EQ(children[1].bounds.size(), (TLayoutSize{8, 25}));
    EXPECT_EQ(children[2].bounds.size(), (TLayoutSize{70, 22}));
}

TEST(Toolbar, AChangeOfStyleTurnsTheToolbarAndItsArrows) {
    TToolbarLayout toolbar;
    std::vector<TScrollChild> children = {button(0, 0, 10, 10)};
    EXPECT_EQ(toolbar.Style(), tsHoriz);
    EXPECT_EQ(toolbar.SetStyle(tsVert, TToolbarLayout::kInitialSize, children),
              (TLayoutSize{25, 200}));
    EXPECT_EQ(toolbar.HorizButtons(), bsHidden);
    EXPECT_EQ(toolbar.VertButtons(), bsAuto);
    // The buttons are sized again.
    EXPECT_EQ(children[0].bounds.size(), (TLayoutSize{25, 25}));
    // The same style again turns nothing.
    EXPECT_EQ(toolbar.SetStyle(tsVert, {25, 200}, children), (TLayoutSize{25, 200}));
    EXPECT_EQ(toolbar.SetStyle(tsHoriz, {25, 200}, children), (TLayoutSize{200, 25}));
    EXPECT_EQ(toolbar.HorizButtons(), bsAuto);
    EXPECT_EQ(toolbar.VertButtons(), bsHidden);
}

TEST(Toolbar, AHorizontalToolbarLinesButtonsUpFromTheLeftAcrossItsHeight) {
    TToolbarLayout toolbar;
    std::vector<TScrollChild> children = {button(1, 0, 25, 25), separator(2, 8, 25),
                                          button(3, 0, 25, 25)};
    EXPECT_EQ(toolbar.FindLastButtonPos({}), 0);
    toolbar.AlignControls({200, 25}, children);
    EXPECT_EQ(children[0].bounds, (TLayoutRect{30, 0, 25, 25}));
    EXPECT_EQ(children[1].bounds, (TLayoutRect{55, 0, 8, 25}));
    EXPECT_EQ(children[2].bounds, (TLayoutRect{63, 0, 25, 25}));
    EXPECT_EQ(toolbar.FindLastButtonPos(children), 63);
    EXPECT_EQ(toolbar.FindFirstButtonPos(), 30);
    toolbar.SetOriginalX(-15, children);
    EXPECT_EQ(toolbar.FindFirstButtonPos(), 15);
}

TEST(ScrollArea, ArrowsShowWhatLiesBeyondEachEdge) {
    struct Case {
        const char* name;
        TLayoutRect child;
        bool left, right, top, bottom;
    };
    const Case cases[] = {
        {"inside", {0, 0, 200, 200}, false, false, false, false},
        {"one pixel over the right edge still counts as inside",
         {0, 0, 201, 10},
         false,
         false,
         false,
         false},
        {"two pixels over the right edge", {0, 0, 202, 10}, false, true, false, false},
        {"above and left", {-1, -1, 10, 10}, true, false, true, false},
        {"below", {0, 150, 10, 52}, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TScrollAreaLayout area;
        std::vector<TScrollChild> children = {{c.child}};
        area.AlignControls({200, 200}, children);
        EXPECT_EQ(area.arrowEnabled(sdLeft), c.left);
        EXPECT_EQ(area.arrowEnabled(sdRight), c.right);
        EXPECT_EQ(area.arrowEnabled(sdTop), c.top);
        EXPECT_EQ(area.arrowEnabled(sdBottom), c.bottom);
        EXPECT_EQ(area.stripVisible(sdRight), c.right);
        // A plain scroll area's children stay where they are.
        EXPECT_EQ(children[0].bounds, c.child);
    }
}

TEST(ScrollArea, AllFourStripsKeepTheTopAndBottomArrowsClearOfTheSides) {
    TScrollAreaLayout area;
    std::vector<TScrollChild> children = {{{-10, -10, 300, 300}}};
    area.AlignControls({200, 200}, children);
    EXPECT_EQ(area.stripBounds(sdTop), (TLayoutRect{0, 0, 200, 30}));
    EXPECT_EQ(area.stripBounds(sdBottom), (TLayoutRect{0, 170, 200, 30}));
    EXPECT_EQ(area.stripBounds(sdLeft), (TLayoutRect{0, 30, 30, 140}));
    EXPECT_EQ(area.stripBounds(sdRight), (TLayoutRect{170, 30, 30, 140}));
    EXPECT_TRUE(area.leftFillerVisible());
    EXPECT_TRUE(area.rightFillerVisible());
    EXPECT_EQ(area.arrowBounds(sdTop), (TLayoutRect{30, 0, 140, 30}));
    EXPECT_EQ(area.rightFillerBounds(sdTop), (TLayoutRect{170, 0, 30, 30}));
    // Realigning again with the strips shown judges as if they took no room.
    area.AlignControls({200, 200}, children);
    EXPECT_TRUE(area.stripVisible(sdTop));
    EXPECT_TRUE(area.stripVisible(sdLeft));
}

TEST(ScrollArea, ButtonStatesShowOrHideStripsWhateverThereIsToScroll) {
    TScrollAreaLayout area;
    std::vector<TScrollChild> fits = {{{0, 0, 10, 10}}};
    area.SetHorizButtons(bsVisible);
    EXPECT_TRUE(area.stripVisible(sdLeft));
    area.AlignControls({200, 200}, fits);
    EXPECT_TRUE(area.stripVisible(sdLeft));
    EXPECT_TRUE(area.stripVisible(sdRight));
    EXPECT_FALSE(area.arrowEnabled(sdRight));

    std::vector<TScrollChild> tall = {{{0, 0, 10, 500}}};
    area.SetVertButtons(bsHidden);
    area.AlignControls({200, 200}, tall);
    EXPECT_TRUE(area.arrowEnabled(sdBottom));
    EXPECT_FALSE(area.stripVisible(sdBottom));

    // Auto leaves them to the next realignment.
    area.SetVertButtons(bsAuto);
    EXPECT_FALSE(area.stripVisible(sdBottom));
    area.AlignControls({200, 200}, tall);
    EXPECT_TRUE(area.stripVisible(sdBottom));
}

TEST(ScrollArea, ScrollingMovesEveryChildAndKeepsTheOffset) {
    TScrollAreaLayout area;
    std::vector<TScrollChild> children = {{{0, 0, 10, 10}}, {{5, 6, 10, 10}, false}};
    area.SetStep(7);
    area.ArrowClick(sdRight, children);
    area.ArrowClick(sdBottom, children);
    area.ArrowClick(sdBottom, children);
    EXPECT_EQ(area.OriginalX(), -7);
    EXPECT_EQ(area.OriginalY(), -14);
    EXPECT_EQ(children[0].bounds, (TLayoutRect{-7, -14, 10, 10}));
    EXPECT_EQ(children[1].bounds, (TLayoutRect{-2, -8, 10, 10}));
    area.SetOriginalX(3, children);
    area.SetOriginalY(0, children);
    EXPECT_EQ(children[0].bounds, (TLayoutRect{3, 0, 10, 10}));
}

} // namespace
