// Where the filter panels put their controls, at the dialog's size and another.

#include "Kestrel/KestrelSqlGui/filterpanellayout.h"

#include <gtest/gtest.h>

using namespace tavelon::kestrel;

namespace {

TEST(FilterPanelLayout, TheStringPanelsListButtonsAndEdit) {
    const TFilterStringLayout layout = filterStringLayout({150, 180}, 13);
    EXPECT_EQ(layout.caption, (TLayoutRect{10, 5, 130, 13}));
    EXPECT_EQ(layout.list, (TLayoutRect{10, 23, 130, 107}));
    EXPECT_EQ(layout.add, (TLayoutRect{10, 130, 43, 20}));
    EXPECT_EQ(layout.remove, (TLayoutRect{53, 130, 43, 20}));
    EXPECT_EQ(layout.change, (TLayoutRect{96, 130, 43, 20}));
    EXPECT_EQ(layout.edit, (TLayoutRect{10, 150, 130, 20}));

    const TFilterStringLayout wide = filterStringLayout({200, 180}, 13);
    EXPECT_EQ(wide.add.width, 60);
    EXPECT_EQ(wide.change.left, 130);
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
