// Where the filter panels put their controls, at the dialog's size and another.

#include "Kestrel/KestrelSqlGui/filterpanellayout.h"

#include <gtest/gtest.h>

using namespace tavelon::kestrel;

namespace {

TEST(FilterPanelLayout, TheStringPanelsListButtonsAndEdit) {
    const TFilterStringLayout layout = filterStringLayout({150, 180}, 13, {0, 20}, 20);
    EXPECT_EQ(layout.caption, (TLayoutRect{10, 5, 130, 13}));
    EXPECT_EQ(layout.list, (TLayoutRect{10, 23, 130, 107}));
    EXPECT_EQ(layout.add, (TLayoutRect{10, 130, 43, 20}));
    EXPECT_EQ(layout.remove, (TLayoutRect{53, 130, 43, 20}));
    EXPECT_EQ(layout.change, (TLayoutRect{96, 130, 43, 20}));
    EXPECT_EQ(layout.edit, (TLayoutRect{10, 150, 130, 20}));

    const TFilterStringLayout wide = filterStringLayout({200, 180}, 13, {0, 20}, 20);
    EXPECT_EQ(wide.add.width, 60);
    EXPECT_EQ(wide.change.left, 130);

    // Taller buttons and edit take their room from the list, and still end inside the panel.
    const TFilterStringLayout tall = filterStringLayout({200, 180}, 13, {50, 34}, 34);
    EXPECT_EQ(tall.list, (TLayoutRect{10, 23, 180, 79}));
    EXPECT_EQ(tall.add, (TLayoutRect{10, 102, 60, 34}));
    EXPECT_EQ(tall.edit, (TLayoutRect{10, 136, 180, 34}));

    // Buttons wider than a third of the row: "Zmień" goes under the other two.
    const TFilterStringLayout twoRows = filterStringLayout({150, 180}, 13, {54, 34}, 34);
    EXPECT_EQ(twoRows.list, (TLayoutRect{10, 23, 130, 45}));
    EXPECT_EQ(twoRows.add, (TLayoutRect{10, 68, 65, 34}));
    EXPECT_EQ(twoRows.remove, (TLayoutRect{75, 68, 65, 34}));
    EXPECT_EQ(twoRows.change, (TLayoutRect{10, 102, 130, 34}));
    EXPECT_EQ(twoRows.edit, (TLayoutRect{10, 136, 130, 34}));
    EXPECT_EQ(twoRows.edit.bottom(), 180 - 10);
}

TEST(FilterPanelLayout, ARangePanelWidensForItsCheckBoxes) {
    EXPECT_EQ(filterRangeWidth(150, 120), 150);
    EXPECT_EQ(filterRangeWidth(150, 130), 150);
    EXPECT_EQ(filterRangeWidth(150, 171), 191);
    const TFilterRangeLayout layout = filterRangeLayout({191, 180}, 13, 17, 21);
    EXPECT_EQ(layout.fromCheck.width, 171);
    // A picker asking for more than 120 gets it.
    const TFilterRangeLayout picker = filterRangeLayout({191, 180}, 13, 17, 34, 170);
    EXPECT_EQ(picker.fromEditor.width, 170);
    EXPECT_EQ(picker.toEditor.width, 170);
}

// Taller controls than the standard ones close the gaps up, so that every control stays inside
// the panel and clear of the next.
TEST(FilterPanelLayout, RangeSidesOfTallControlsStayInsideThePanel) {
    struct Case {
        int caption, check, editor;
    };
    const Case cases[] = {{13, 17, 34}, {17, 24, 34}, {17, 24, 27}, {20, 30, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor * 100 + c.check);
        const TFilterRangeLayout layout =
            filterRangeLayout({191, 180}, c.caption, c.check, c.editor);
        EXPECT_GE(layout.fromCheck.top, c.caption);
        EXPECT_LE(layout.fromCheck.bottom(), layout.fromEditor.top);
        EXPECT_LE(layout.fromEditor.bottom(), layout.toCheck.top);
        EXPECT_LE(layout.toCheck.bottom(), layout.toEditor.top);
        EXPECT_LE(layout.toEditor.bottom(), 180);
    }
}

TEST(FilterPanelLayout, RangeSidesStackUnderTheCaption) {
    const TFilterRangeLayout layout = filterRangeLayout({150, 180}, 13, 17, 21);
    EXPECT_EQ(layout.fromCheck, (TLayoutRect{15, 38, 130, 17}));
    EXPECT_EQ(layout.fromEditor, (TLayoutRect{15, 70, 120, 21}));
    EXPECT_EQ(layout.toCheck, (TLayoutRect{15, 111, 130, 17}));
    EXPECT_EQ(layout.toEditor, (TLayoutRect{15, 143, 120, 21}));
}

TEST(FilterPanelLayout, TheListFillsThePanelUnderTheCaption) {
    const TFilterListLayout layout = filterListLayout({150, 180}, 13);
    EXPECT_EQ(layout.list, (TLayoutRect{10, 23, 130, 147}));
}

} // namespace
