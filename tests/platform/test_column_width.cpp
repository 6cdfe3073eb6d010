/*
 * Pins the width arithmetic for grid columns: the wider text plus a margin up to a cap, and for a
 * lone column the larger of its need and the room.
 */
#include "platform/column_width.h"

#include <gtest/gtest.h>

using namespace tavelon::platform;

TEST(ColumnWidth, TheWiderOfHeaderAndValuesWithMarginsUpToTheCap) {
    struct Case {
        int header, widest, width;
    };
    // The last case meets the cap exactly: cap minus margin, plus margin.
    const Case cases[] = {
        {40, 90, 90 + cellTextMargin},
        {120, 30, 120 + cellTextMargin},
        {0, 0, cellTextMargin},
        {40, 5000, measuredColumnWidthCap},
        {measuredColumnWidthCap - cellTextMargin, 0, measuredColumnWidthCap},
    };
    for (const Case& c : cases)
        EXPECT_EQ(measuredColumnWidth(c.header, c.widest), c.width)
            << "header " << c.header << " values " << c.widest;
}

TEST(ColumnWidth, ALoneColumnTakesTheGridsRoomButNeverLessThanItNeeds) {
    EXPECT_EQ(loneColumnWidth(80, 790), 790);
    EXPECT_EQ(loneColumnWidth(400, 300), 400);
    EXPECT_EQ(loneColumnWidth(120, 120), 120);
}
